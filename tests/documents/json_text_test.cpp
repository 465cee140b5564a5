/*
 * Checks parseJsonText against valid texts near its nesting limit, objects with repeated keys,
 * malformed input and a text of over a megabyte. Expected values are built in memory or read by
 * Json::parse, and refusals are compared by the message of the FormatError. The helpers repeat and
 * nestedArrays build the deep texts from kMaxJsonDepth, so those cases move with the limit.
 */
#include "documents/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"

namespace zorv {
namespace {

std::string repeat(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += piece;
  return text;
}

// `depth` arrays inside each other around `inner`.
std::string nestedArrays(int depth, std::string_view inner = "") {
  return repeat("[", depth) + std::string(inner) + repeat("]", depth);
}

// The message parseJsonText refuses `text` with, or "accepted".
std::string refusal(std::string_view text) {
  // Only a FormatError counts as a refusal; an exception of another type leaves this helper and
  // fails the test that called it.
  try {
    parseJsonText(text);
    return "accepted";
  } catch (const FormatError& e) {
    return e.what();
  }
}

// The number is spelled out here while the texts are built from kMaxJsonDepth, so a change of the
// limit has to be matched in this message.
const std::string kTooDeep = "invalid JSON: nested deeper than 256";

// Hostile texts as a fuzzer finds them: each is read to exactly this value.
TEST(ParseJsonTextTest, ReadsHostileButValidTexts) {
  // The innermost empty array is already one level, so the loop starts at 1 and adds one level
  // fewer than the limit. The objects below start from a plain number, which is no level, so their
  // loop runs the full count.
  Json deepest = Json::array();
  for (int i = 1; i < kMaxJsonDepth; ++i)
    deepest = Json::array({deepest});
  Json deepObjects = 1;
  for (int i = 0; i < kMaxJsonDepth; ++i)
    deepObjects = Json{{"a", deepObjects}};
  const struct {
    const char* name;
    std::string text;
    Json value;
  } cases[] = {
      {"arrays at the limit", nestedArrays(kMaxJsonDepth), deepest},
      {"objects at the limit", repeat(R"({"a":)", kMaxJsonDepth) + "1" + repeat("}", kMaxJsonDepth),
       deepObjects},
      {"brackets inside a string do not nest", "[\"" + repeat("[{", 300) + "\"]",
       Json::array({repeat("[{", 300)})},
      {"escaped quote keeps the string open", R"(["\"[[[[", 1])", Json::array({"\"[[[[", 1})},
      {"escaped backslash ends before the quote", R"(["\\", [[2]]])",
       Json::parse(R"(["\\", [[2]]])")},
      {"closing brackets in a string", "[\"" + repeat("]", 300) + "\", " + nestedArrays(200) + "]",
       Json::array({repeat("]", 300), Json::parse(nestedArrays(200))})},
      {"white space around", " \t\n{\"k\" : [ ] }\r\n", Json{{"k", Json::array()}}},
      {"key order kept", R"({"z":1,"a":2})", Json::parse(R"({"z":1,"a":2})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseJsonText(c.text), c.value);
  }
  // Some expected values above come from Json's own reader, so the written text is compared too,
  // to pin the key order directly.
  EXPECT_EQ(parseJsonText(R"({"z":1,"a":2})").dump(), R"({"z":1,"a":2})");
}

// Objects of many keys, repeated keys among them: the same value nlohmann's own reader gives
// (a repeated key keeps its first place and takes the last value), with the key order kept.
TEST(ParseJsonTextTest, ReadsObjectsOfManyAndRepeatedKeys) {
  // The index wraps at 2000, so k0 to k999 come twice and k1000 to k1999 once: k0 ends as 2000,
  // k999 as 2999 and k1999 as 1999. The key k7 comes a third time with an object that itself
  // repeats "a".
  std::string wide = "{";
  for (int i = 0; i < 3000; ++i)
    wide += "\"k" + std::to_string(i % 2000) + "\":" + std::to_string(i) + ",";
  wide += R"("k7":{"a":1,"b":2,"a":3}})";
  const std::string texts[] = {
      wide,
      R"({"b":1,"a":2,"b":3})",
      R"([{"x":[1,{"y":2}],"z":null,"x":true},{"a":1.5,"a":"s"}])",
      R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,)"
      R"("k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k3":"again","k16":16,"k16":"last"})",
  };
  for (const std::string& text : texts) {
    const Json value = parseJsonText(text);
    // Comparing the dumps makes the place of each key count, not just its value. The last text
    // repeats both an early key, k3, and the key read just before, k16.
    EXPECT_EQ(value.dump(), Json::parse(text).dump()) << text.substr(0, 80);
  }
  const Json value = parseJsonText(wide);
  ASSERT_EQ(value.size(), 2000u);
  EXPECT_EQ(value.begin().key(), "k0");
  EXPECT_EQ(value["k0"], 2000);
  EXPECT_EQ(value["k999"], 2999);
  EXPECT_EQ(value["k1999"], 1999);
  EXPECT_EQ(value["k7"].dump(), R"({"a":3,"b":2})");
}

TEST(ParseJsonTextTest, RefusesHostileTexts) {
  // In the mixed case half the limit in pairs of array and object fills it exactly, and "[1]" is
  // the level too many. The 300 closers in a string must not lower the count: the outer array plus
  // the nested ones is still one past the limit. The unclosed opening must be refused for its
  // depth, not for its missing closers.
  const struct {
    const char* name;
    std::string text;
    std::string message;  // the whole message, or its start when it ends in "..."
  } cases[] = {
      {"arrays one past the limit", nestedArrays(kMaxJsonDepth + 1), kTooDeep},
      {"objects one past the limit",
       repeat(R"({"a":)", kMaxJsonDepth + 1) + "1" + repeat("}", kMaxJsonDepth + 1), kTooDeep},
      {"mixed one past the limit",
       repeat(R"([{"a":)", kMaxJsonDepth / 2) + "[1]" + repeat("}]", kMaxJsonDepth / 2), kTooDeep},
      {"deep after closers hidden in a string",
       "[\"" + repeat("]", 300) + "\"," + nestedArrays(kMaxJsonDepth) + "]", kTooDeep},
      {"unclosed deep opening", repeat("[", 100000), kTooDeep},
      {"empty", "", "invalid JSON: ..."},
      {"truncated", R"({"title":)", "invalid JSON: ..."},
      {"trailing comma", "[1,]", "invalid JSON: ..."},
      {"two values", "1 2", "invalid JSON: ..."},
      {"unterminated string", "[\"" + repeat("[", 300), "invalid JSON: ..."},
      {"invalid UTF-8", "[\"a\xff\"]", "invalid JSON: ..."},
      {"control character in a string", "[\"a\nb\"]", "invalid JSON: ..."},
      {"closers before openers", "]]][[[", "invalid JSON: ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = refusal(c.text);
    // For syntax errors only the start of the message is fixed; the three dots are cut off before
    // comparing.
    if (c.message.ends_with("..."))
      EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - 3))) << message;
    else
      EXPECT_EQ(message, c.message);
  }
}

// A note body of a megabyte is read whole.
TEST(ParseJsonTextTest, ReadsALargeText) {
  std::string text = "[";
  constexpr int kLines = 11000;
  for (int i = 0; i < kLines; ++i) {
    text += R"({"insert":"line )" + std::to_string(i) +
            R"( of a long note"},{"insert":"bold","attributes":{"bold":true}},{"insert":"\n"},)";
  }
  text += R"({"insert":"end"}])";
  ASSERT_GT(text.size(), 1'000'000u);
  const Json ops = parseJsonText(text);
  // Each line adds three operations and the closing one adds one more, so line i starts at index 3
  // * i and its bold part follows at 3 * i + 1.
  ASSERT_EQ(ops.size(), 3u * kLines + 1);
  EXPECT_EQ(ops[3 * 7777]["insert"], "line 7777 of a long note");
  EXPECT_EQ(ops[3 * 7777 + 1]["attributes"]["bold"], true);
  EXPECT_EQ(ops.back(), (Json{{"insert", "end"}}));
}

}  // namespace
}  // namespace zorv
