#pragma once

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/umachine.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

// Calls fn(codePoint) for every code point of UTF-8 text; an ill-formed sequence arrives as
// U+FFFD, so outside text can never derail the walk.
template <typename Fn>
void forEachCodePoint(std::string_view text, Fn&& fn) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    fn(c);
  }
}

void appendUtf8(std::string& out, UChar32 c);

// Unicode White_Space plus U+FEFF (the byte order mark, which editors leave behind).
inline bool isWhiteSpace(UChar32 c) {
  return c == 0xFEFF || u_isUWhiteSpace(c);
}

// General category L* or N*, the classes \p{L} and \p{N}.
inline bool isLetterOrDigit(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The text without white space, ill-formed sequences replaced by U+FFFD.
std::string withoutWhiteSpace(std::string_view text);

// Full lower-casing of well-formed UTF-8 in the root locale (one character may become several,
// and a final sigma takes its final form).
std::string toLowerUtf8(std::string_view wellFormed);

// The locale of date and number formatting.
icu::Locale defaultIcuLocale();

}  // namespace zorv
