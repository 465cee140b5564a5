/*
 * Checks the formatting, averaging, shifting and comparison of timestamps. Formatting starts from
 * microseconds since the epoch or from stored text, and takes month names from the default locale
 * but the time of day always from UTC. The arithmetic works on stored text, and unreadable input
 * gives nullopt or an error direction. Locale, time zone and clock are shared state, so the tests
 * that change them also put them back.
 */
#include "documents/date_helpers.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <memory>

#include "documents/locale_settings.h"
#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

// The functions count in microseconds, hence the factor of a million on the seconds.
constexpr std::int64_t kMarch1 = 1740824430LL * 1'000'000;  // 2025-03-01 10:20:30 UTC

// Resets the process-wide locale on both sides of each test, so that a failed assertion can't
// leave Russian or Persian behind.
class DateHelpersTest : public testing::Test {
 protected:
  void SetUp() override { setDefaultLocale("en"); }
  void TearDown() override { setDefaultLocale("en"); }
};

TEST_F(DateHelpersTest, DateTimeFormatUsesTheLocaleAndLowerCases) {
  EXPECT_EQ(dateTimeFormat(kMarch1, "d MMMM yyyy, EEEE HH:mm"), "1 march 2025, saturday 10:20");
  setDefaultLocale("ru");
  EXPECT_EQ(dateTimeFormat(kMarch1, "d MMMM yyyy, EEEE HH:mm"), "1 марта 2025, суббота 10:20");
  // LLLL is the stand-alone form of the month, март, while MMMM within a date gives the genitive
  // марта.
  EXPECT_EQ(dateTimeFormat(kMarch1, "LLLL"), "март");
}

TEST_F(DateHelpersTest, DateTimeFormatIsUtcWhateverTheLocalZone) {
  std::unique_ptr<icu::TimeZone> previous(icu::TimeZone::createDefault());
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
  const std::string text = dateTimeFormat(kMarch1, "yyyy-MM-dd HH:mm");
  // Restored before the check. adoptDefault takes ownership, so the pointer has to be released to
  // it. In the Tokyo zone, nine hours ahead, the text would read 19:20.
  icu::TimeZone::adoptDefault(previous.release());
  EXPECT_EQ(text, "2025-03-01 10:20");
}

// The step from microseconds to milliseconds must round down. Cutting -1 towards zero would give 0
// and show 1970; rounding down gives -1 ms, the same as for -1000.
TEST_F(DateHelpersTest, DateTimeFormatBeforeTheEpochStaysInItsSecond) {
  EXPECT_EQ(dateTimeFormat(-1, "yyyy-MM-dd HH:mm:ss.SSS"), "1969-12-31 23:59:59.999");
  EXPECT_EQ(dateTimeFormat(-1000, "yyyy-MM-dd HH:mm:ss.SSS"), "1969-12-31 23:59:59.999");
}

TEST_F(DateHelpersTest, DateStringFormatReadsTheTimestampAsStored) {
  EXPECT_EQ(dateStringFormat("2025-03-01 10:20:30.123Z", "dd.MM.yyyy HH:mm"), "01.03.2025 10:20");
  // An offset is converted to UTC: 12:20 at +02:00 is 10:20. A day that doesn't exist is refused,
  // not carried into March.
  EXPECT_EQ(dateStringFormat("2025-03-01T12:20:30+02:00", "HH:mm"), "10:20");
  EXPECT_EQ(dateStringFormat("2025-02-30", "HH:mm"), std::nullopt);

  const DBDoc doc{.id = "a",
                  .createdAt = "2024-12-31 23:00:00.000Z",
                  .updatedAt = "yesterday",
                  .deletedAt = std::nullopt};
  // The two dates are formatted independently, so the unreadable one doesn't take the other with
  // it.
  const auto [created, updated] = formatCreatedUpdated(doc, "d MMM yyyy");
  EXPECT_EQ(created, "31 dec 2024");
  EXPECT_EQ(updated, std::nullopt);
}

TEST_F(DateHelpersTest, DateFileFormatUsesTheClockInUtcWithAsciiDigits) {
  // The clock stands at the last microsecond of the second, which shows that the fraction is cut
  // off, not rounded up to 31.
  ManualScheduler scheduler(kMarch1 + 999999);
  ScopedScheduler scoped(scheduler);
  EXPECT_EQ(dateFileFormat(), "250301_102030");
  // Persian would bring its own calendar and digits; file names must not change with the language.
  setDefaultLocale("fa");
  EXPECT_EQ(dateFileFormat(), "250301_102030");
}

// With 1 and 4 microseconds the midpoint 2.5 becomes 2. Just before the epoch, -1 and 0 average to
// -0.5, which goes down to -1. Rounding towards zero would give the epoch itself.
TEST(DateArithmeticTest, DateAverageIsTheFloorOfTheMidpointInEitherOrder) {
  const struct {
    const char* first;
    const char* second;
    const char* average;
  } cases[] = {
      {"2025-03-01 10:20:30.123Z", "2025-03-01 10:20:30.123Z", "2025-03-01 10:20:30.123Z"},
      {"2025-03-01 00:00:00.000Z", "2025-03-03 00:00:00.000Z", "2025-03-02 00:00:00.000Z"},
      {"2025-03-01 00:00:00.000001Z", "2025-03-01 00:00:00.000004Z", "2025-03-01 00:00:00.000002Z"},
      {"1969-12-31 23:59:59.999999Z", "1970-01-01 00:00:00.000Z", "1969-12-31 23:59:59.999999Z"},
      {"2025-03-01", "2025-03-01T01:00:00+01:00", "2025-03-01 00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateAverage(c.first, c.second), c.average) << c.first << " / " << c.second;
    EXPECT_EQ(dateAverage(c.second, c.first), c.average) << c.second << " / " << c.first;
  }
  EXPECT_EQ(dateAverage("2025-03-01", "garbage"), std::nullopt);
  EXPECT_EQ(dateAverage("", "2025-03-01"), std::nullopt);
}

TEST(DateArithmeticTest, CalcDateBeforeIsOneHourEarlier) {
  EXPECT_EQ(calcDateBefore("2025-03-01 10:20:30.123456Z"), "2025-03-01 09:20:30.123456Z");
  EXPECT_EQ(calcDateBefore("2025-01-01 00:30:00.000Z"), "2024-12-31 23:30:00.000Z");
  EXPECT_EQ(calcDateBefore("1970-01-01"), "1969-12-31 23:00:00.000Z");
  EXPECT_EQ(calcDateBefore("2025-01-01 25:00"), std::nullopt);
}

// Instants are compared, not texts, so other spellings and offsets can be equal. An older first
// date means download and a newer one upload, down to a single microsecond.
TEST(DateArithmeticTest, CompareDatesGivesTheDirection) {
  const struct {
    const char* first;
    const char* second;
    DataDirection direction;
  } cases[] = {
      {"2025-03-01 10:20:30.000Z", "2025-03-01T10:20:30Z", DataDirection::equal},
      {"2025-03-01 10:20:30.123Z", "2025-03-01T10:20:30.123000Z", DataDirection::equal},
      {"2025-03-01 12:20:30.000Z", "2025-03-01T14:20:30+02:00", DataDirection::equal},
      {"2025-03-01 10:20:30.123Z", "2025-03-01 10:20:30.123001Z", DataDirection::download},
      {"2025-03-01 10:20:30.123001Z", "2025-03-01 10:20:30.123Z", DataDirection::upload},
      {"1969-01-01", "1970-01-01", DataDirection::download},
      {"", "2025-03-01", DataDirection::error},
      {"2025-03-01", "2025-03-32", DataDirection::error},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compareDates(c.first, c.second), c.direction) << c.first << " / " << c.second;
  }
}

}  // namespace
}  // namespace zorv
