/*
 * Formats, compares and shifts moments counted in microseconds since the epoch. Timestamp texts
 * are parsed first, and a text that does not parse ends in none, or in the error direction for a
 * comparison. Both display and file-name formatting run through one ICU helper fixed to UTC; they
 * differ in the locale and in the lower-casing.
 */
#include "documents/date_helpers.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "documents/timestamp.h"
#include "documents/unicode_text.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

constexpr std::int64_t kMicrosPerHour = 3'600'000'000;

// Division truncates towards zero, so a negative remainder takes off one more: -1500 microseconds
// give -1, then -2 milliseconds.
icu::UnicodeString formatMoment(std::int64_t micros, std::string_view pattern,
                                const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                   pattern.data(), static_cast<std::int32_t>(pattern.size()))),
                               locale, status);
  // Checked before the format is used, since a refused pattern leaves it unusable.
  if (U_FAILURE(status))
    throw FormatError("Invalid date pattern: " + std::string(pattern));
  // The format takes ownership of the zone. Without this call it would use the default time zone
  // of the process.
  format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  // ICU counts whole milliseconds; round down so moments before 1970 stay in their second.
  const std::int64_t millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
  icu::UnicodeString text;
  format.format(static_cast<UDate>(millis), text);
  return text;
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace

std::string dateFileFormat() {
  // A fixed locale keeps the digits ASCII whatever the user's language.
  return toUtf8(
      formatMoment(currentClock().nowMicros(), "yyMMdd_HHmmss", icu::Locale("en_US_POSIX")));
}

std::string dateTimeFormat(std::int64_t micros, std::string_view pattern) {
  const icu::Locale locale = defaultIcuLocale();
  // Lower-casing covers the whole result, including literal text in the pattern: a quoted "T"
  // comes out as "t".
  return toUtf8(formatMoment(micros, pattern, locale).toLower(locale));
}

std::optional<std::string> dateStringFormat(std::string_view timestampText,
                                            std::string_view pattern) {
  const auto micros = parseTimestamp(timestampText);
  if (!micros)
    return std::nullopt;
  return dateTimeFormat(*micros, pattern);
}

std::pair<std::optional<std::string>, std::optional<std::string>> formatCreatedUpdated(
    const DBDoc& doc, std::string_view pattern) {
  // The two are independent, so one can be none while the other is formatted.
  return {dateStringFormat(doc.createdAt, pattern), dateStringFormat(doc.updatedAt, pattern)};
}

std::optional<std::string> dateAverage(std::string_view first, std::string_view second) {
  const auto a = parseTimestamp(first);
  const auto b = parseTimestamp(second);
  if (!a || !b)
    return std::nullopt;
  // The pair holds references into a and b, which live until the function returns.
  const auto [earlier, later] = std::minmax(*a, *b);
  // Halving the difference avoids adding two large counts. For 10 and 15 it gives 10 + 5 / 2 = 12,
  // whichever comes first.
  return formatTimestamp(earlier + (later - earlier) / 2);
}

std::optional<std::string> calcDateBefore(std::string_view timestampText) {
  const auto micros = parseTimestamp(timestampText);
  if (!micros)
    return std::nullopt;
  return formatTimestamp(*micros - kMicrosPerHour);
}

DataDirection compareDates(std::string_view first, std::string_view second) {
  const auto a = parseTimestamp(first);
  const auto b = parseTimestamp(second);
  // One unreadable side is enough for error, so neither record is taken as the newer one.
  if (!a || !b)
    return DataDirection::error;
  if (*a < *b)
    return DataDirection::download;
  if (*a > *b)
    return DataDirection::upload;
  return DataDirection::equal;
}

}  // namespace zorv
