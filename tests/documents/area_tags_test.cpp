/*
 * Pins down how free text and JSON lists become area names and tags, and how sets of them are
 * changed and compared. Both kinds are lower-cased, but areas lose disallowed characters while
 * tags keep punctuation and turn white space into underscores. The set functions build on these
 * conversions, so spellings that normalise alike collapse into one member. The remaining tests
 * hold the character predicates against the ICU patterns and check the choice of a value by screen
 * width.
 */
#include "documents/area_tags.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <memory>

#include "documents/app_rules.h"

namespace zorv {
namespace {

// Lower-casing has to come first, since it can itself produce characters that the filter must
// remove. An invalid byte is dropped. Its literal is split in two because a hex escape would
// otherwise take the following "b" as another digit.
TEST(AreaFromStringTest, LowerCasesThenKeepsLettersDigitsAndUnderscore) {
  const struct {
    const char* text;
    const char* area;
  } cases[] = {
      {"My Area-2", "myarea2"},
      {"Заметки", "заметки"},
      {"Ελληνικά Νέα", "ελληνικάνέα"},
      {"東京 2024", "東京2024"},
      {"snake_Case!", "snake_case"},
      {"١٢٣ ⅻ", "١٢٣ⅻ"},
      // Lower-casing gives "i" plus a combining dot, which is not a letter and goes.
      {"İzmir", "izmir"},
      {"#?! -", ""},
      {"a\xff"
       "b",
       "ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(areaFromString(c.text), c.area) << c.text;
}

TEST(AreasFromDynamicTest, AddsTheDefaultAreaSortsAndDropsDuplicates) {
  EXPECT_EQ(docAreas(), TextSet{"area"});
  EXPECT_EQ(areasFromDynamic(Json::parse(R"(["work", "Work", "home"])")),
            (TextSet{"area", "home", "work"}));
  // The number 7 isn't skipped but becomes the text "7", and "Area" coincides with the default
  // area.
  EXPECT_EQ(areasFromDynamic(Json::parse(R"(["Заметки", "zoo", "Area", "abc", 7])")),
            (TextSet{"7", "abc", "area", "zoo", "заметки"}));
  EXPECT_EQ(areasFromDynamic(Json::array()), TextSet{"area"});
}

// A value that isn't a list gives no default area, unlike an empty list, which still gives "area".
TEST(AreasFromDynamicTest, NonListsGiveTheEmptySet) {
  for (const Json& value : {Json(), Json("work"), Json(3), Json::parse(R"({"a": "work"})")}) {
    EXPECT_TRUE(areasFromDynamic(value).empty()) << value.dump();
    EXPECT_TRUE(tagsFromDynamic(value).empty()) << value.dump();
  }
}

// No-break and ideographic spaces count as white space, so a mixed run of them becomes one
// underscore. Here an invalid byte turns into U+FFFD, whereas an area name drops it.
TEST(TagFromStringTest, TrimsJoinsWhiteSpaceRunsWithUnderscoreAndLowerCases) {
  const struct {
    const char* text;
    const char* tag;
  } cases[] = {
      {" Big   Idea ", "big_idea"},
      {"\tBig\n\u00A0Idea\u3000", "big_idea"},
      {"Очень Важно", "очень_важно"},
      {"C++ & Go", "c++_&_go"},
      {"ΣΟΦΙΑ", "\u03c3\u03bf\u03c6\u03b9\u03b1"},
      {"   ", ""},
      {"x\xff y", "x\uFFFD_y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tagFromString(c.text), c.tag) << c.text;
}

TEST(TagSetsTest, TagsFromDynamicSortsByBytesWithoutDuplicates) {
  EXPECT_EQ(tagsFromDynamic(Json::parse(R"(["Work", "big idea", "work", "Big  Idea", "идея"])")),
            (TextSet{"big_idea", "work", "идея"}));
  EXPECT_EQ(tagsFromDynamic(Json::array()), TextSet{});
}

TEST(TagSetsTest, AddAndRemoveNormaliseMembersAndTheTag) {
  const TextSet tags{"Big Idea", "work"};
  EXPECT_EQ(removeTag(tags, "big idea"), TextSet{"work"});
  // Removing a tag that isn't there still returns the normalised set, so "Big Idea" comes back as
  // "big_idea".
  EXPECT_EQ(removeTag(tags, "missing"), (TextSet{"big_idea", "work"}));
  EXPECT_EQ(addTag(tags, " WORK "), (TextSet{"big_idea", "work"}));
  EXPECT_EQ(addTag(tags, "New Tag"), (TextSet{"big_idea", "work", "new_tag"}));
  // Both functions return a new set and leave their argument as it was.
  EXPECT_EQ(tags, (TextSet{"Big Idea", "work"}));
}

TEST(TagSetsTest, TagsToStringAndOrderFreeEquality) {
  EXPECT_EQ(tagsToString({"idea", "work"}), "#idea #work");
  EXPECT_EQ(tagsToString({}), "");
  EXPECT_TRUE(isEqualTags({"a", "b"}, {"b", "a"}));
  EXPECT_TRUE(isEqualTags({}, {}));
  // A subset must not count as equal, whichever side it stands on.
  EXPECT_FALSE(isEqualTags({"a", "b"}, {"a"}));
  EXPECT_FALSE(isEqualTags({"a"}, {"a", "b"}));
}

// The per-character predicates stand in for the ICU patterns, so they must agree with them.
TEST(AppRulesTest, CharacterPredicatesMatchThePatterns) {
  const auto compile = [](std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    // The pattern is passed with its length, because a string_view need not end in NUL.
    std::unique_ptr<icu::RegexPattern> regex(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())), 0, status));
    EXPECT_TRUE(U_SUCCESS(status)) << pattern;
    return regex;
  };
  const auto allowArea = compile(kAllowRegExpArea);
  const auto allowFlow = compile(kAllowRegExpFlow);
  const auto replaceArea = compile(kReplaceRegExpArea);
  const auto matches = [](const icu::RegexPattern& regex, char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(
        regex.matcher(icu::UnicodeString(static_cast<UChar32>(c)), status));
    return matcher->matches(status) != 0;
  };
  for (const char32_t c : {U'a', U'Z', U'_', U'b', U'\b', U' ', U'-', U'5', U'Ж', U'ß', U'東', U'٣',
                           U'Ⅻ', U'\u0301', U'\u00A0', U'😀', U'𝔸', U'\uFFFD'}) {
    EXPECT_EQ(isAllowedAreaChar(c), matches(*allowArea, c)) << static_cast<int>(c);
    EXPECT_EQ(isAllowedTagChar(c), matches(*allowArea, c)) << static_cast<int>(c);
    // The replacement pattern must match exactly the characters that the allowing pattern refuses.
    EXPECT_EQ(isAllowedAreaChar(c), !matches(*replaceArea, c)) << static_cast<int>(c);
    EXPECT_EQ(isAllowedFlowChar(c), matches(*allowFlow, c)) << static_cast<int>(c);
  }
  // 0x110000 is one past the last Unicode code point. Such values have no character to match, so
  // the predicates are tested directly.
  EXPECT_FALSE(isAllowedAreaChar(0x110000));
  EXPECT_FALSE(isAllowedFlowChar(0xFFFFFFFF));
}

// The values are passed from the widest class to the narrowest. Each lower bound belongs to the
// wider class: 479.9 still gives 1, while 480 gives 2 and 768 gives 3.
TEST(AppRulesTest, MediaQueryChoosesByWidth) {
  const struct {
    double width;
    double chosen;
  } cases[] = {{0, 1}, {479.9, 1}, {480, 2}, {767.9, 2}, {768, 3}, {2000, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(selectMediaQueryDouble(c.width, 3, 2, 1), c.chosen) << c.width;
  }
}

}  // namespace
}  // namespace zorv
