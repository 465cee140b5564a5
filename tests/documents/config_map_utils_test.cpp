/*
 * Fixes how stored configuration text is turned into typed values. The parsers take a text as a
 * whole or return nullopt, apart from parseBool, which can only answer true or false.
 * isNumberInput follows a looser rule, since it judges text that is still being typed and must let
 * unfinished numbers through. A further test checks that the type names can be told apart.
 */
#include "documents/config_map_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/config_map_types.h"

namespace zorv {
namespace {

using Utils = ConfigMapUtils;

// A quoted empty string is a valid value, while empty text is none. Text after the closing quote
// spoils the whole, and so does an invalid UTF-8 byte.
TEST(ConfigMapUtilsTest, ParseStringDecodesOnlyJsonStrings) {
  EXPECT_EQ(Utils::parseString(R"("Tom \"T\"")"), R"(Tom "T")");
  EXPECT_EQ(Utils::parseString(R"("")"), "");
  EXPECT_EQ(Utils::parseString(R"("\u0417\u0430")"), "За");
  for (const char* text : {"", "null", "Tom", "5", "true", "[\"a\"]", "\"open", "\"a\" x"}) {
    EXPECT_EQ(Utils::parseString(text), std::nullopt) << text;
  }
  EXPECT_EQ(Utils::parseString("\"\xff\""), std::nullopt);
}

TEST(ConfigMapUtilsTest, ParseBoolIsTrueOnlyForTrue) {
  EXPECT_TRUE(Utils::parseBool("true"));
  for (const char* text : {"false", "True", "\"true\"", "1", "", " true"}) {
    EXPECT_FALSE(Utils::parseBool(text)) << text;
  }
}

TEST(ConfigMapUtilsTest, ParseNumbersNeedTheWholeText) {
  EXPECT_EQ(Utils::parseInt("42"), 42);
  EXPECT_EQ(Utils::parseInt("-7"), -7);
  // The largest 64-bit value is accepted and the next one refused, not wrapped round to a negative
  // number.
  EXPECT_EQ(Utils::parseInt("9223372036854775807"), INT64_MAX);
  for (const char* text : {"", "-", "1.5", "1e3", " 1", "1 ", "+1", "0x1", "9223372036854775808"}) {
    EXPECT_EQ(Utils::parseInt(text), std::nullopt) << text;
  }

  EXPECT_EQ(Utils::parseDouble("1.5"), 1.5);
  EXPECT_EQ(Utils::parseDouble("-2"), -2.0);
  EXPECT_EQ(Utils::parseDouble("1e3"), 1000.0);
  // Infinity and NaN are refused in words as well as through overflow: 1e999 exceeds the range of
  // a double.
  for (const char* text : {"", ".", "1.5.", "1,5", "inf", "nan", "1e999", "abc"}) {
    EXPECT_EQ(Utils::parseDouble(text), std::nullopt) << text;
  }
}

TEST(ConfigMapUtilsTest, ParseListsTakeArraysOfOneKind) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(Utils::parseStringList(R"(["a","b"])"), (Strings{"a", "b"}));
  EXPECT_EQ(Utils::parseStringList("[]"), Strings{});
  EXPECT_EQ(Utils::parseIntList("[1,-2,3]"), (std::vector<std::int64_t>{1, -2, 3}));
  // Integers widen to doubles, but the reverse doesn't hold: 1.5 is refused in an integer list.
  EXPECT_EQ(Utils::parseDoubleList("[1,2.5]"), (std::vector<double>{1.0, 2.5}));

  for (const char* text :
       {"", "null", R"("a")", R"({"a":"b"})", R"(["a",1])", R"(["a",null])", "[", "[\"\xff\"]"}) {
    EXPECT_EQ(Utils::parseStringList(text), std::nullopt) << text;
  }
  // 18446744073709551615 is 2^64 - 1. It fits an unsigned 64-bit integer but not the signed result
  // type, so it must not come out as -1.
  for (const char* text : {"[1.5]", "[\"1\"]", "[18446744073709551615]", "[true]", "1"}) {
    EXPECT_EQ(Utils::parseIntList(text), std::nullopt) << text;
  }
  for (const char* text : {"[\"1.5\"]", "[null]", "{}"}) {
    EXPECT_EQ(Utils::parseDoubleList(text), std::nullopt) << text;
  }
}

TEST(ConfigMapTypesTest, NamesAreDistinct) {
  EXPECT_EQ(configMapTypeName(ConfigMapTypes::boolean), "bool");
  EXPECT_EQ(configMapTypeName(ConfigMapTypes::strings), "strings");
  std::vector<std::string_view> names;
  // Relies on the enumerators being consecutive from 0 with decimals as the last. One added after
  // it would go unchecked.
  for (int i = 0; i <= static_cast<int>(ConfigMapTypes::decimals); ++i) {
    names.push_back(configMapTypeName(static_cast<ConfigMapTypes>(i)));
  }
  // Sorting first brings equal names together, because adjacent_find compares neighbours only.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(ConfigMapUtilsTest, NumberInputsLetThroughWhatTheirKindAccepts) {
  struct Case {
    std::string_view text;
    bool integer;
    bool decimal;
  };
  // Empty text, "-" and "1." have to pass, or nobody could type "-12" or "1.5" one character at a
  // time. Exponents are refused here even though parseDouble accepts them.
  for (const Case& c : std::vector<Case>{{"", true, true},
                                         {"-", true, true},
                                         {"1", true, true},
                                         {"-12", true, true},
                                         {"1.", false, true},
                                         {"1.5", false, true},
                                         {"1.5.", false, false},
                                         {"1-", false, false},
                                         {"--1", false, false},
                                         {"1e5", false, false},
                                         {" 1", false, false}}) {
    EXPECT_EQ(Utils::isNumberInput(c.text, false), c.integer) << c.text;
    EXPECT_EQ(Utils::isNumberInput(c.text, true), c.decimal) << c.text;
  }
}

}  // namespace
}  // namespace zorv
