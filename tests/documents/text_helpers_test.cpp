/*
 * Checks the text helpers against tables of input and expected output, so most new cases need just
 * another row. The helpers take UTF-8, but counting and reversing work in UTF-16 code units, where
 * an emoji is two units. Bytes that are not valid UTF-8 come out as U+FFFD from the JSON, simplify
 * and reverse helpers, while titles keep them as they are. The counting tests share the default
 * locale, which their fixture sets to "en" before and after each test.
 */
#include "documents/text_helpers.h"

#include <gtest/gtest.h>

#include "documents/locale_settings.h"
#include "documents/sha256.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

// A string at the top level comes back bare, without quotes or escapes; other values are dumped
// without spaces. Object keys keep their parsed order, so b stays before a.
TEST(JsonToTextTest, StringsAsTheyAreOtherValuesAsCompactJson) {
  const struct {
    Json value;
    const char* text;
  } cases[] = {
      {"plain \"text\"", "plain \"text\""},
      {"", ""},
      {nullptr, "null"},
      {5, "5"},
      {-1.5, "-1.5"},
      {true, "true"},
      {Json::parse(R"([1, "a", {"k": null}])"), R"([1,"a",{"k":null}])"},
      {Json::parse(R"({"b": 1, "a": 2})"), R"({"b":1,"a":2})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jsonToText(c.value), c.text) << c.text;
}

TEST(JsonToTextTest, InvalidUtf8InsideAValueDoesNotThrow) {
  // The bad byte sits inside an array because a top-level string would be returned as it is,
  // without passing through the JSON writer.
  const Json list = Json::array({std::string("a\xff")});
  // EF BF BD is U+FFFD in UTF-8: the byte FF is replaced and the text around it survives.
  EXPECT_EQ(jsonToText(list), "[\"a\xEF\xBF\xBD\"]");
}

TEST(StringifyMapValuesTest, KeepsKeysInOrderAndNulls) {
  const Json map = Json::parse(R"({"z": 1, "a": "x", "n": null, "o": {"k": [true]}})");
  // Strings and null pass through unchanged. The number becomes "1", and the object under o
  // becomes a string holding its compact JSON, hence the escaped quotes.
  const Json expected = Json::parse(R"({"z": "1", "a": "x", "n": null, "o": "{\"k\":[true]}"})");
  EXPECT_EQ(stringifyMapValues(map), expected);
  // Comparing the dumped text also pins the key order z, a, n, o.
  EXPECT_EQ(stringifyMapValues(map).dump(), expected.dump());
  EXPECT_EQ(stringifyMapValues(Json::object()), Json::object());
}

TEST(StringifyMapValuesTest, RejectsAnythingButAnObject) {
  // Json() is null, so a null map is refused and not taken for an empty one.
  for (const Json& value : {Json(), Json::array({1}), Json("text"), Json(3)}) {
    EXPECT_THROW(stringifyMapValues(value), TypeError) << value.dump();
  }
}

TEST(SingleLineTitleTest, LineBreaksAndControlsBecomeSpaces) {
  const struct {
    // A std::string, since one row holds a NUL that would end a C string early.
    std::string text;
    std::string title;
  } cases[] = {
      {"Plain title", "Plain title"},
      {"", ""},
      {"one\ntwo", "one two"},
      // A Windows line break is one break; a lone CR is one too.
      {"one\r\ntwo\rthree", "one two three"},
      {"\n\nlead and trail\n", "  lead and trail "},
      {"tab\there\vand\ffeed", "tab here and feed"},
      {std::string("nul\0x", 5), "nul x"},
      {"esc\x1b"
       "del\x7f"
       "end",
       "esc del end"},
      // C1 controls (NEXT LINE among them), line and paragraph separators.
      {"a\u0085b\u0080c\u009fd", "a b c d"},
      {"line\u2028par\u2029end", "line par end"},
      // Printable neighbours of the controls stay.
      {"nbsp\u00a0é\u00a1 ‧\u2027 \u202a", "nbsp\u00a0é\u00a1 ‧\u2027 \u202a"},
      {"Заметка\nвторая", "Заметка вторая"},
      // Bytes that are not UTF-8 are left alone: the title is only flattened.
      {"bad\xff\xc2", "bad\xff\xc2"},
      {"\xe2\x80", "\xe2\x80"},
  };
  // PrintToString escapes control characters, which would otherwise garble the failure message.
  for (const auto& c : cases)
    EXPECT_EQ(singleLineTitle(c.text), c.title) << testing::PrintToString(c.text);
}

// White space is removed before lower-casing, and the order shows: a capital sigma at the end of
// the first word is no longer final once the words are joined, so it becomes a plain sigma.
TEST(SimplifyStringTest, RemovesWhiteSpaceAndLowerCases) {
  const struct {
    const char* text;
    const char* simple;
  } cases[] = {
      {" Hello  World ", "helloworld"},
      {"\tA\r\nB\v\fC", "abc"},
      {"", ""},
      {" \n ", ""},
      {"  Привет  МИР ", "приветмир"},
      // Non-breaking, ideographic, line separator, next line and byte order mark.
      {"a\u00A0b\u3000c\u2028d\u0085e\uFEFFf", "abcdef"},
      {"東京 タワー", "東京タワー"},
      {"ABC Ä", "abcä"},
      // Final sigma: the word ends only after the spaces are gone.
      {"ΟΔΟΣ ΟΔΟΣ", "\u03bf\u03b4\u03bf\u03c3\u03bf\u03b4\u03bf\u03c2"},
      // Full case mapping: one capital becomes two characters.
      {"İstanbul", "i\u0307stanbul"},
      {"STRASSE Straße", "strassestraße"},
      // Separator controls are not white space.
      {"A\x1c"
       "B",
       "a\x1c"
       "b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(simplifyString(c.text), c.simple) << c.text;
}

// The added é takes the text off the ASCII path and is itself left unchanged, so both sides must
// match for all 128 ASCII values. For 'A' both give "aé", for a space both give "é".
TEST(SimplifyStringTest, AsciiFastPathAgreesWithTheUnicodePath) {
  for (int c = 0; c < 0x80; ++c) {
    const std::string ascii(1, static_cast<char>(c));
    EXPECT_EQ(simplifyString(ascii) + "é", simplifyString(ascii + "é")) << c;
  }
}

TEST(SimplifyStringTest, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(simplifyString("A\xff B"), "a\uFFFDb");
  EXPECT_EQ(simplifyString("Ж\xd0"), "ж\uFFFD");
  // ED A0 80 is a surrogate written as UTF-8, which is invalid; its three bytes give three
  // replacement characters, not one.
  EXPECT_EQ(simplifyString("\xed\xa0\x80Ü"), "\uFFFD\uFFFD\uFFFDü");
}

class CountWordsTest : public testing::Test {
 protected:
  void SetUp() override { setDefaultLocale("en"); }
  // The default locale outlives a test, so the "ru" set below must not leak into the next one.
  void TearDown() override { setDefaultLocale("en"); }
};

// Line breaks do not count as characters but spaces do. In "x1_y2 ４５" there are 8 units, and the
// underscore and the space split it into x1, y2 and ４５. "😀 a😀b" has 2+1+1+2+1 = 7 units and the
// words a and b.
TEST_F(CountWordsTest, CountsUtf16UnitsWithoutLineBreaksAndLetterDigitRuns) {
  const struct {
    const char* text;
    std::int64_t characters;
    std::int64_t words;
  } cases[] = {
      {"ab cd\ne", 6, 3},
      {"ab cd\r\ne", 6, 3},
      {"", 0, 0},
      {"\r\n\n", 0, 0},
      {"Привет, мир!", 12, 2},
      {"東京タワー", 5, 1},
      {"x1_y2 ４５", 8, 3},
      {"😀 a😀b", 7, 2},
      {"a\xff"
       "b",
       3, 2},
  };
  for (const auto& c : cases) {
    const auto counts = countWordsAndCharacters(c.text);
    EXPECT_EQ(counts.characters, c.characters) << c.text;
    EXPECT_EQ(counts.words, c.words) << c.text;
  }
}

TEST_F(CountWordsTest, FormatsCountsWithTheLocaleGrouping) {
  std::string text;
  for (int i = 0; i < 1234; ++i)
    text += "w ";
  // Each round adds a letter and a space, so 1234 rounds give 2468 characters, the trailing space
  // included.
  EXPECT_EQ(countWordsAndCharacters(text), (WordsAndCharacters{2468, "2,468", 1234, "1,234"}));
  setDefaultLocale("ru");
  EXPECT_EQ(countWordsAndCharacters(text),
            (WordsAndCharacters{2468, "2\u00A0468", 1234, "1\u00A0234"}));
}

TEST_F(CountWordsTest, ListSumsTheCountsOfEachText) {
  // Characters add up as 5 + 1 and words as 2 + 1; the formatted texts are made from the sums.
  EXPECT_EQ(countWordsAndCharactersOfList({"ab cd", "e"}), (WordsAndCharacters{6, "6", 3, "3"}));
  // Words never run across texts.
  EXPECT_EQ(countWordsAndCharactersOfList({"ab", "cd"}).words, 2);
  EXPECT_EQ(countWordsAndCharactersOfList({}), (WordsAndCharacters{0, "0", 0, "0"}));
}

// Two emoji are the units high, low, high, low. Reversed they read low, high, low, high, so the
// middle two form a new emoji and the outer ones become U+FFFD.
TEST(ReverseStringTest, ReversesUtf16CodeUnits) {
  const struct {
    const char* text;
    const char* reversed;
  } cases[] = {
      {"", ""},
      {"abc", "cba"},
      {"Привет", "тевирП"},
      {"αβγ 東京", "京東 γβα"},
      // A surrogate pair turned around is two unpaired surrogates.
      {"a😀b", "b\uFFFD\uFFFDa"},
      {"😀😀", "\uFFFD😀\uFFFD"},
      {"a\xff", "\uFFFDa"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reverseString(c.text), c.reversed) << c.text;
}

// A separator already present is not doubled, an empty part adds nothing, and an absolute part
// discards what came before it.
TEST(PathJoinTest, JoinsWithTheSeparator) {
  const struct {
    std::vector<std::string> parts;
    const char* path;
  } cases[] = {
      {{"a", "b", "c.txt"}, "a/b/c.txt"},
      {{"/home/user", "Заметки", "note.json"}, "/home/user/Заметки/note.json"},
      {{"a/", "b"}, "a/b"},
      {{"a", "", "b"}, "a/b"},
      {{"a", "/abs"}, "/abs"},
      {{}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pathJoin(c.parts), c.path) << c.path;
}

TEST(Sha256Test, HexDigestOfTextAndBytes) {
  EXPECT_EQ(sha256FromString(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256FromString("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256FromString("привет"),
            "e58f1e8c55fa105bdd3f40e5037eb0b039b5998d52c05e6cd98878dd2da5cab2");
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x80};
  EXPECT_EQ(sha256FromBytes(bytes),
            "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211");
  // The explicit length 3 keeps the leading NUL in the view; without it the view would be empty.
  EXPECT_EQ(sha256FromString(std::string_view("\0\xff\x80", 3)), sha256FromBytes(bytes));
}

}  // namespace
}  // namespace zorv
