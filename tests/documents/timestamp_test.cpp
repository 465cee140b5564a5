/*
 * Checks the conversion between microseconds since 1970 and UTC text in both directions.
 * Formatting has one canonical form and clamps moments outside the years 0001 to 9999, while
 * parsing accepts several ISO forms and returns an empty optional for anything else. Canonical
 * text must parse back to the same number. The current time comes from the installed scheduler, so
 * a test can fix it.
 */
#include "documents/timestamp.h"

#include <gtest/gtest.h>

#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

constexpr std::int64_t kMarch1 = 1740824430LL * 1'000'000;  // 2025-03-01 10:20:30 UTC

// The fraction has three digits when the microseconds are whole milliseconds and six otherwise:
// 123000 gives .123, while 7 gives .000007.
TEST(TimestampTest, FormatsCanonicalText) {
  const struct {
    std::int64_t micros;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00.000Z"},
      {kMarch1 + 123456, "2025-03-01 10:20:30.123456Z"},
      {kMarch1 + 123000, "2025-03-01 10:20:30.123Z"},
      {kMarch1 + 7, "2025-03-01 10:20:30.000007Z"},
      {1709251199LL * 1'000'000 + 999999, "2024-02-29 23:59:59.999999Z"},
      // Before 1970 the fraction still counts forward from the whole second.
      {-1, "1969-12-31 23:59:59.999999Z"},
      {-14182940LL * 1'000'000 + 500000, "1969-07-20 20:17:40.500Z"},
      {-62135596800LL * 1'000'000, "0001-01-01 00:00:00.000Z"},
      {253402300799LL * 1'000'000 + 999999, "9999-12-31 23:59:59.999999Z"},
  };
  for (const auto& c : cases) {
    // Seconds must be rounded down, not towards zero: -1 is second -1 plus 999999 microseconds,
    // which is 23:59:59.999999 on the day before.
    EXPECT_EQ(formatTimestamp(c.micros), c.text) << c.micros;
    EXPECT_EQ(parseTimestamp(c.text), c.micros) << c.text;
  }
}

constexpr std::int64_t kFirstMoment = -62135596800LL * 1'000'000;     // 0001-01-01
// The last moment that fits, one microsecond before the year 10000 begins.
constexpr std::int64_t kLastMoment = 253402300800LL * 1'000'000 - 1;  // 9999-12-31, last micro

// Only the years 0001 to 9999 have a canonical text; moments beyond are written as these ends,
// so that whatever is written reads back.
TEST(TimestampTest, FormatOfExtremeMomentsReadsBack) {
  const struct {
    std::int64_t micros;
    const char* text;
  } cases[] = {
      {INT64_MIN, "0001-01-01 00:00:00.000Z"},
      {kFirstMoment - 1, "0001-01-01 00:00:00.000Z"},
      {kLastMoment + 1, "9999-12-31 23:59:59.999999Z"},
      {INT64_MAX, "9999-12-31 23:59:59.999999Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatTimestamp(c.micros), c.text) << c.micros;
    // Checks just that a value comes back; it is the clamped end and not c.micros.
    EXPECT_TRUE(parseTimestamp(formatTimestamp(c.micros))) << c.micros;
  }
}

// Only moments whose UTC year has four digits are read, as only those are written.
TEST(TimestampTest, ReadsOnlyMomentsWithFourDigitYears) {
  // The range applies to the UTC moment after the offset, not to the year as written.
  // "0000-12-31T23:59-00:01" moves forward a minute into year 0001 and is read, while
  // "0001-01-01T00:30+01:00" moves back to 23:30 in year 0000 and is refused.
  const struct {
    const char* text;
    std::optional<std::int64_t> micros;
  } cases[] = {
      {"0001-01-01", kFirstMoment},
      {"0001-01-01T01:00+01:00", kFirstMoment},
      {"0000-12-31T23:59-00:01", kFirstMoment},
      {"9999-12-31T23:59:59.999999Z", kLastMoment},
      {"9999-12-31T23:59:59.999999+23:59", kLastMoment - 1439LL * 60'000'000},
      {"0000-01-01", std::nullopt},
      {"0000-12-31T23:59:59.999999Z", std::nullopt},
      {"0001-01-01T00:30+01:00", std::nullopt},
      {"0001-01-01T00:00:00.000001+00:01", std::nullopt},
      {"9999-12-31T23:59:59-23:59", std::nullopt},
      {"9999-12-31T23:30:00-00:30", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseTimestamp(c.text), c.micros) << c.text;
}

// Text without a zone is UTC, and missing seconds or a missing time count as zero. Fraction digits
// fill from the left, so .1 is 100000 microseconds, and digits past the sixth are cut off. An
// offset is subtracted: 00:20:30+14:00 is 10:20:30 on the previous day, 24 hours before kMarch1.
TEST(TimestampTest, ReadsIsoForms) {
  const struct {
    const char* text;
    std::int64_t micros;
  } cases[] = {
      {"2025-03-01T10:20:30.123456Z", kMarch1 + 123456},
      {"2025-03-01t10:20:30.123456z", kMarch1 + 123456},
      {"2025-03-01 10:20:30Z", kMarch1},
      {"2025-03-01 10:20:30", kMarch1},
      {"2025-03-01T10:20", kMarch1 - 30'000'000},
      {"2025-03-01T10:20:30.1", kMarch1 + 100000},
      {"2025-03-01T10:20:30,25Z", kMarch1 + 250000},
      {"2025-03-01T10:20:30.123456789Z", kMarch1 + 123456},
      {"2025-03-01T12:20:30+02:00", kMarch1},
      {"2025-03-01T12:20:30+0200", kMarch1},
      {"2025-03-01T12:20:30+02", kMarch1},
      {"2025-03-01T05:50:30.5-04:30", kMarch1 + 500000},
      {"2025-03-01T00:20:30+14:00", kMarch1 - 24LL * 3'600'000'000},
      {"2025-03-01", kMarch1 - (10 * 3600 + 20 * 60 + 30) * 1'000'000LL},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseTimestamp(c.text), c.micros) << c.text;
}

// The whole text must match, so leading or trailing characters fail it. Days are checked against
// the month and leap year, and hour 24 and second 60 are refused.
TEST(TimestampTest, RejectsInvalidText) {
  const char* cases[] = {
      "",
      "2025",
      "2025-3-01",
      "25-03-01",
      "2025-13-01",
      "2025-00-10",
      "2025-02-29",
      "2024-02-30",
      "2025-04-31",
      "2025-03-00",
      "2025-03-01T24:00:00Z",
      "2025-03-01T10:60:00Z",
      "2025-03-01T10:20:60Z",
      "2025-03-01T10",
      "2025-03-01T",
      "2025-03-01X10:20:30",
      "2025-03-01T10:20:30.",
      "2025-03-01T10:20:30.Z",
      "2025-03-01T10:20:30ZZ",
      "2025-03-01T10:20:30Z ",
      " 2025-03-01",
      "2025-03-01T10:20:30+2",
      "2025-03-01T10:20:30+02:",
      "2025-03-01T10:20:30+02:0",
      "2025-03-01T10:20:30+24:00",
      "2025-03-01T10:20:30+02:60",
      "2025-03-01 10:20:30.123Zjunk",
      "２０２５-03-01",
      "2025-03-01\xff",
  };
  for (const char* text : cases)
    EXPECT_EQ(parseTimestamp(text), std::nullopt) << text;
  // Length 11 includes the trailing NUL, which the C strings in the table cannot carry.
  EXPECT_EQ(parseTimestamp(std::string_view("2025-03-01\0", 11)), std::nullopt);
}

TEST(TimestampTest, NowFormatsTheCurrentClock) {
  ManualScheduler scheduler(kMarch1 + 42);
  // Makes now() read the manual clock until the end of the scope. Declared after the scheduler, it
  // is destroyed first.
  ScopedScheduler scoped(scheduler);
  EXPECT_EQ(now(), "2025-03-01 10:20:30.000042Z");
}

}  // namespace
}  // namespace zorv
