/*
 * Checks ids made of a base-62 time part, a dash and 18 random alphanumerics. The time part is a
 * microsecond count padded with zeros to at least seven digits, taken from an argument, the
 * scheduler's clock or a parsed timestamp. Both parts draw on one alphabet, whose order fixes the
 * digit values.
 */
#include "documents/zorv_id.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

constexpr std::string_view kBase62 = ZorvId::chars.substr(0, 62);

// True for an empty text too, so the custom id test checks the length as well.
bool onlyFrom(std::string_view text, std::string_view alphabet) {
  return std::all_of(text.begin(), text.end(),
                     [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}

TEST(ZorvIdTest, AlphabetIsAlphanumericsThenPunctuationInAsciiOrder) {
  std::string expected = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // '!' to '~' are the 94 printable ASCII characters without the space: 62 alphanumerics and 32
  // punctuation marks.
  for (char c = '!'; c <= '~'; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      expected.push_back(c);
  }
  EXPECT_EQ(ZorvId::chars, expected);
  EXPECT_EQ(ZorvId::chars.size(), 94u);
}

// Zero has no digits at all; padding belongs to customId and customNowId. The value 62 is one 62
// and no units, so "10", and 3843 = 61 * 62 + 61 is "zz".
TEST(ZorvIdTest, ToRadixStringWritesBase62) {
  const struct {
    std::uint64_t value;
    const char* digits;
  } cases[] = {
      {0, ""},
      {1, "1"},
      {61, "z"},
      {62, "10"},
      {3843, "zz"},
      {3521614606207, "zzzzzzz"},
      {3521614606208, "10000000"},
      {1740824430123456, "7yKBnZQW0"},
      {UINT64_MAX, "LygHa16AHYF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZorvId::toRadixString(c.value), c.digits) << c.value;
}

TEST(ZorvIdTest, RandomStringDrawsFromTheFirstVarietyCharacters) {
  EXPECT_EQ(ZorvId::randomString(0), "");
  // With no characters to draw, an empty choice is accepted; the last line shows it throws once
  // one is needed.
  EXPECT_EQ(ZorvId::randomString(0, 0), "");
  EXPECT_EQ(ZorvId::randomString(6, 1), "000000");
  EXPECT_EQ(ZorvId::randomString(80).size(), 80u);

  const std::string alnum = ZorvId::randomString(2000, 62);
  EXPECT_TRUE(onlyFrom(alnum, kBase62));
  const std::string hex = ZorvId::randomString(2000, 16);
  EXPECT_TRUE(onlyFrom(hex, "0123456789ABCDEF"));
  // A variety above the alphabet's 94 characters still works and draws from all of them.
  EXPECT_EQ(ZorvId::randomString(5, 200).size(), 5u);
  EXPECT_THROW(ZorvId::randomString(1, 0), std::invalid_argument);
}

// A plain "byte % 94" would make the first 68 characters half again as likely as the rest.
TEST(ZorvIdTest, RandomStringIsUniformOverAllCharacters) {
  constexpr int kPerChar = 2000;
  const std::string text = ZorvId::randomString(94 * kPerChar, 200);
  std::array<int, 128> counts{};
  for (const char c : text)
    ++counts[static_cast<unsigned char>(c) & 0x7F];
  for (const char c : ZorvId::chars) {
    // A byte has 256 = 2 * 94 + 68 values, so a plain remainder would give the later characters
    // about 188000 * 2 / 256 = 1469 hits, 531 short of 2000. Random spread is about 45, well
    // inside 300.
    EXPECT_NEAR(counts[static_cast<unsigned char>(c)], kPerChar, 300) << c;
  }
}

TEST(ZorvIdTest, CustomIdIsPaddedTimeDashAndEighteenAlphanumerics) {
  const std::string zero = ZorvId::customId(0);
  EXPECT_THAT(zero, testing::StartsWith("0000000-"));
  // Seven padded digits, the dash and 18 characters make 26; the nine-digit time below makes 28.
  EXPECT_EQ(zero.size(), 26u);
  EXPECT_TRUE(onlyFrom(zero.substr(8), kBase62));

  const std::string present = ZorvId::customId(1740824430123456);
  EXPECT_THAT(present, testing::StartsWith("7yKBnZQW0-"));
  EXPECT_EQ(present.size(), 28u);
  EXPECT_TRUE(onlyFrom(present.substr(10), kBase62));
  // The time part is equal, so the random part must differ.
  EXPECT_NE(present, ZorvId::customId(1740824430123456));

  EXPECT_THAT(ZorvId::customId(-5), testing::StartsWith("0000000-"));
}

TEST(ZorvIdTest, CustomNowIdIsTheTimePartOfTheClock) {
  ManualScheduler scheduler(1740824430123456);
  ScopedScheduler scoped(scheduler);
  EXPECT_EQ(ZorvId::customNowId(), "7yKBnZQW0");
  scheduler.setNowMicros(62);
  // 62 is "10" in base 62, padded to seven digits.
  EXPECT_EQ(ZorvId::customNowId(), "0000010");
}

TEST(ZuidTest, FromStringUsesTheMomentOfTheText) {
  EXPECT_THAT(Zuid::fromString("2025-03-01 10:20:30.123456Z").value_or(""),
              testing::StartsWith("7yKBnZQW0-"));
  // Another form of the same moment gives the same time part.
  EXPECT_THAT(Zuid::fromString("2025-03-01T12:20:30.123456+02:00").value_or(""),
              testing::StartsWith("7yKBnZQW0-"));
  // A day that does not exist gives no id, as parsing the moment fails first.
  EXPECT_EQ(Zuid::fromString("2025-02-30 10:20:30.123Z"), std::nullopt);
  EXPECT_EQ(Zuid::fromString("not a date"), std::nullopt);
}

}  // namespace
}  // namespace zorv
