/*
 * Provides UTF-8 helpers on top of ICU: encoding a code point, dropping white space, lower-casing,
 * and building the ICU locale from the default locale setting.
 */
#include "documents/unicode_text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/utypes.h>

#include <stdexcept>

#include "documents/locale_settings.h"

namespace zorv {

void appendUtf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  std::size_t length = 0;
  // The macro does not check its input: c must be a valid code point, which takes one to four
  // bytes.
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(buffer, length);
}

std::string withoutWhiteSpace(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  // Copies whole runs between the characters it drops; appending each character is far slower.
  std::int64_t runStart = 0;
  std::int64_t i = 0;
  while (i < length) {
    const std::int64_t start = i;
    UChar32 c;
    // Moves i past the sequence; c is negative when it is ill-formed.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && !isWhiteSpace(c))
      continue;
    // For "a b" this copies "a" at the space, and the append after the loop adds "b".
    kept.append(text.substr(runStart, start - runStart));
    if (c < 0)
      appendUtf8(kept, 0xFFFD);
    runStart = i;
  }
  kept.append(text.substr(runStart));
  return kept;
}

std::string toLowerUtf8(std::string_view wellFormed) {
  std::string lower;
  lower.reserve(wellFormed.size());
  icu::StringByteSink<std::string> sink(&lower);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower(
      /*locale=root*/ "", 0,
      icu::StringPiece(wellFormed.data(), static_cast<std::int32_t>(wellFormed.size())), sink,
      nullptr, status);
  // ICU reports failure through status instead of throwing, so it is turned into an exception
  // here.
  if (U_FAILURE(status))
    throw std::runtime_error(u_errorName(status));
  return lower;
}

icu::Locale defaultIcuLocale() {
  return icu::Locale(defaultLocale().c_str());
}

}  // namespace zorv
