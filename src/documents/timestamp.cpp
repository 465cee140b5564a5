/*
 * Converts between microseconds since the epoch and timestamp text, working in UTC throughout.
 * Parsing passes one Reader through the date, the time of day and the zone offset in that order;
 * each step starts where the last one stopped, and a failed step ends the parse with none.
 * Formatting clamps its input to the same bounds that parsing checks, then splits it into a
 * calendar day and a time within that day.
 */
#include "documents/timestamp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "runtime/clock.h"

namespace zorv {
namespace {

using Micros = std::chrono::duration<std::int64_t, std::micro>;
using std::chrono::year_month_day;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;

// Counts whole days from 1970-01-01, so earlier dates come out negative; 1970-01-02 gives
// 86'400'000'000. parseTimestamp checks the date with ok() before calling this.
constexpr std::int64_t dayStartMicros(const year_month_day& date) {
  return std::chrono::sys_days(date).time_since_epoch().count() * kMicrosPerDay;
}

// The canonical text has a four-digit year: moments in UTC years 0001..9999 are read, and moments
// beyond are written as these ends, so every text written reads back.
constexpr std::int64_t kMinMicros =
    dayStartMicros({std::chrono::year{1}, std::chrono::January, std::chrono::day{1}});
// The last microsecond of the last day, so both bounds are inclusive.
constexpr std::int64_t kMaxMicros =
    dayStartMicros({std::chrono::year{9999}, std::chrono::December, std::chrono::day{31}}) +
    kMicrosPerDay - 1;

// A cursor over the text with the few reads the timestamp forms need.
class Reader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  // Moves on only when c is next. A refusal leaves the position alone, which lets callers try one
  // alternative after another.
  bool accept(char c) {
    if (atEnd() || text_[pos_] != c)
      return false;
    ++pos_;
    return true;
  }
  bool nextIsDigit() const { return !atEnd() && isDigit(text_[pos_]); }
  // Reads exactly count digits and moves only on success; a sign or a space counts as a failure.
  std::optional<int> digits(std::size_t count) {
    // pos_ never passes the end, so this unsigned subtraction cannot wrap.
    if (text_.size() - pos_ < count)
      return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (!isDigit(c))
        return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }
  // Any number of digits read as a fraction of a second; digits past the sixth are dropped.
  std::optional<std::int64_t> fractionMicros() {
    // A decimal mark needs at least one digit after it: "10:20:30." is refused.
    if (!nextIsDigit())
      return std::nullopt;
    std::int64_t micros = 0;
    std::int64_t scale = kMicrosPerSecond;
    while (nextIsDigit()) {
      // For "123" the scale runs 100000, 10000, 1000, giving 123000. It is 1 at the sixth digit
      // and 0 from the seventh, so further digits are consumed but add nothing.
      scale /= 10;
      micros += (text_[pos_++] - '0') * scale;
    }
    return micros;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// "Z", or a numeric offset "+HH:MM", "+HHMM", "+HH"; the micros to subtract for UTC.
std::optional<std::int64_t> readZoneOffset(Reader& reader) {
  if (reader.atEnd())
    return 0;
  if (reader.accept('Z') || reader.accept('z'))
    return 0;
  int sign = 0;
  if (reader.accept('+')) {
    sign = 1;
  } else if (reader.accept('-')) {
    sign = -1;
  } else {
    return std::nullopt;
  }
  const auto hours = reader.digits(2);
  std::optional<int> minutes = 0;
  // "+05" ends here with zero minutes. Once a colon or a further digit is seen, two digits must
  // follow, so "+05:" and "+053" are refused.
  if (reader.accept(':') || reader.nextIsDigit())
    minutes = reader.digits(2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59)
    return std::nullopt;
  // The sign applies to hours and minutes together, so "-00:30" keeps its minus. "+02:00" gives
  // 7'200'000'000, which the caller subtracts: 12:00+02:00 is 10:00 UTC.
  return sign * (*hours * kMicrosPerHour + *minutes * kMicrosPerMinute);
}

// "HH:MM", then optionally ":SS" and a fraction; micros since midnight.
std::optional<std::int64_t> readTimeOfDay(Reader& reader) {
  const auto hour = reader.digits(2);
  if (!hour || !reader.accept(':'))
    return std::nullopt;
  const auto minute = reader.digits(2);
  std::optional<int> second = 0;
  std::optional<std::int64_t> fraction = 0;
  // A fraction is read only after seconds. In "10:20.5" the ".5" stays unread, and readZoneOffset
  // then refuses it.
  if (reader.accept(':')) {
    second = reader.digits(2);
    if (reader.accept('.') || reader.accept(','))
      fraction = reader.fractionMicros();
  }
  // A failed minute read is caught here rather than at once. The presence tests come before the
  // dereferences, and second 60 is refused, so leap seconds do not parse.
  if (!minute || !second || !fraction || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  return *hour * kMicrosPerHour + *minute * kMicrosPerMinute + *second * kMicrosPerSecond +
         *fraction;
}

// Applied after the offset is subtracted, since that can move a valid date out of range:
// 0001-01-01T00:00+01:00 falls in the year before.
std::optional<std::int64_t> inWrittenRange(std::int64_t micros) {
  if (micros < kMinMicros || micros > kMaxMicros)
    return std::nullopt;
  return micros;
}

}  // namespace

std::string formatTimestamp(std::int64_t micros) {
  const std::chrono::sys_time<Micros> moment{Micros{std::clamp(micros, kMinMicros, kMaxMicros)}};
  // floor goes to the earlier day even before the epoch, so the time of day is never negative: -1
  // becomes 1969-12-31 23:59:59.999999. A cast that truncates toward zero would break this.
  const auto day = std::chrono::floor<std::chrono::days>(moment);
  const year_month_day date{day};
  const std::chrono::hh_mm_ss time{moment - day};
  const auto subsecond = time.subseconds().count();
  const int year = static_cast<int>(date.year());

  char text[48];
  int length = std::snprintf(
      text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d", year,
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
      static_cast<int>(time.seconds().count()), static_cast<int>(subsecond / 1000));
  // 123456 gets "123" above and "456" here, while 123000 stops at three digits. Zero padding
  // matters: 123005 must end in "005". The text is at most 26 characters, well within the buffer.
  if (subsecond % 1000 != 0) {
    length += std::snprintf(text + length, sizeof text - length, "%03d",
                            static_cast<int>(subsecond % 1000));
  }
  return std::string(text, length) + 'Z';
}

std::optional<std::int64_t> parseTimestamp(std::string_view text) {
  Reader reader(text);
  const auto year = reader.digits(4);
  if (!year || !reader.accept('-'))
    return std::nullopt;
  const auto month = reader.digits(2);
  if (!month || !reader.accept('-'))
    return std::nullopt;
  const auto day = reader.digits(2);
  if (!day)
    return std::nullopt;
  const year_month_day date{std::chrono::year{*year}, std::chrono::month(*month),
                            std::chrono::day(*day)};
  // Refuses dates such as 2025-02-30. Year 0000 passes this test and is turned away by
  // inWrittenRange.
  if (!date.ok())
    return std::nullopt;
  if (reader.atEnd())
    return inWrittenRange(dayStartMicros(date));

  if (!reader.accept('T') && !reader.accept('t') && !reader.accept(' '))
    return std::nullopt;
  const auto timeOfDay = readTimeOfDay(reader);
  if (!timeOfDay)
    return std::nullopt;
  const auto offset = readZoneOffset(reader);
  // Text left over after the zone makes the whole timestamp invalid.
  if (!offset || !reader.atEnd())
    return std::nullopt;
  return inWrittenRange(dayStartMicros(date) + *timeOfDay - *offset);
}

std::string now() {
  return formatTimestamp(currentClock().nowMicros());
}

}  // namespace zorv
