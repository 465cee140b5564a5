/*
 * Covers rich-text documents kept as lists of insert operations, from reading and repair to the
 * rules for formatting lines. The first tests bring arbitrary JSON into one normal form, in which
 * neighbouring text with equal attributes is merged and the document ends in a line feed. Reading
 * reports problems in a list and carries on with what is usable. The format tests then work on
 * attribute maps alone: splitting them into shown and carried parts, reading line formats,
 * numbering list items and toggling formats. Throughout, null stands for having no attributes.
 */
#include "documents/delta_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/delta_format.h"

namespace zorv {
namespace {

Json parse(const char* text) {
  return Json::parse(text);
}

// Compared as dumped text, so that key order and number form count too: 3 and 3.0 are equal as
// values but print differently. Expected texts are parsed and dumped first, which removes the line
// breaks of the raw literals.
TEST(DeltaDocumentTest, NormalisesAsTheTableSays) {
  const struct {
    const char* name;
    const char* input;
    const char* normalised;
  } cases[] = {
      {"empty document", R"([{"insert":"\n"}])", R"([{"insert":"\n"}])"},
      {"empty array gets its line feed", R"([])", R"([{"insert":"\n"}])"},
      {"final line feed added", R"([{"insert":"text"}])", R"([{"insert":"text\n"}])"},
      {"final line feed after formatted text stays plain",
       R"([{"insert":"b","attributes":{"bold":true}}])",
       R"([{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])"},
      {"final line feed after an embed", R"([{"insert":{"image":"a.png"}}])",
       R"([{"insert":{"image":"a.png"}},{"insert":"\n"}])"},
      {"adjacent plain inserts merge", R"([{"insert":"a"},{"insert":"b"},{"insert":"\n"}])",
       R"([{"insert":"ab\n"}])"},
      {"equal attributes merge whatever their key order",
       R"([{"insert":"a","attributes":{"italic":true,"bold":true}},
           {"insert":"b","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])",
       R"([{"insert":"ab","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])"},
      {"different attributes stay apart",
       R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b"},{"insert":"\n"}])",
       R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b\n"}])"},
      {"empty inserts dropped", R"([{"insert":""},{"insert":"a"},{"insert":""},{"insert":"\n"}])",
       R"([{"insert":"a\n"}])"},
      {"empty and null attribute maps dropped",
       R"([{"insert":"a","attributes":{}},{"insert":"b","attributes":null},
           {"insert":"\n","attributes":{}}])",
       R"([{"insert":"ab\n"}])"},
      {"null attribute values dropped",
       R"([{"insert":"a","attributes":{"bold":null,"italic":true}},{"insert":"\n"}])",
       R"([{"insert":"a","attributes":{"italic":true}},{"insert":"\n"}])"},
      {"only null values: no map", R"([{"insert":"a","attributes":{"bold":null}},{"insert":"\n"}])",
       R"([{"insert":"a\n"}])"},
      {"keys sorted, insert before attributes",
       R"([{"attributes":{"list":"bullet","indent":1},"insert":"\n"}])",
       R"([{"insert":"\n","attributes":{"indent":1,"list":"bullet"}}])"},
      {"embeds never merge",
       R"([{"insert":{"image":"a"}},{"insert":{"image":"a"}},{"insert":"\n"}])",
       R"([{"insert":{"image":"a"}},{"insert":{"image":"a"}},{"insert":"\n"}])"},
      {"embed objects and unknown values kept as they are",
       R"([{"insert":{"divider":true,"z":{"b":1,"a":2}},"attributes":{"x-custom":[1,{"q":null}]}},
           {"insert":"\n"}])",
       R"([{"insert":{"divider":true,"z":{"b":1,"a":2}},"attributes":{"x-custom":[1,{"q":null}]}},
           {"insert":"\n"}])"},
      {"text around an embed does not merge across it",
       R"([{"insert":"a"},{"insert":{"image":"x"}},{"insert":"b\n"}])",
       R"([{"insert":"a"},{"insert":{"image":"x"}},{"insert":"b\n"}])"},
      {"line feeds merge with text of equal attributes",
       R"([{"insert":"one"},{"insert":"\n"},{"insert":"two"},{"insert":"\n"}])",
       R"([{"insert":"one\ntwo\n"}])"},
      {"block attributes keep their line feeds apart",
       R"([{"insert":"a"},{"insert":"\n","attributes":{"header":1}},{"insert":"\n"}])",
       R"([{"insert":"a"},{"insert":"\n","attributes":{"header":1}},{"insert":"\n"}])"},
      {"3 and 3.0 are one value; the first form stays",
       R"([{"insert":"a","attributes":{"header":3}},{"insert":"b","attributes":{"header":3.0}},
           {"insert":"\n"}])",
       R"([{"insert":"ab","attributes":{"header":3}},{"insert":"\n"}])"},
  };
  for (const auto& c : cases) {
    const Json normalised = normalizeDelta(parse(c.input));
    EXPECT_EQ(normalised.dump(), parse(c.normalised).dump()) << c.name;
    // Normalising is idempotent.
    EXPECT_EQ(normalizeDelta(normalised).dump(), normalised.dump()) << c.name;
  }
}

// Each skipped operation or attribute map counts as one problem, while a value that isn't an array
// is a single problem as a whole. Unusable attributes cost only the formatting: "a" and "b"
// survive and merge. Even with nothing usable left, the result is the empty document.
TEST(DeltaDocumentTest, ToleratesBadInputWithoutThrowing) {
  const struct {
    const char* name;
    Json input;
    const char* normalised;
    std::size_t problems;
  } cases[] = {
      {"null", Json(nullptr), R"([{"insert":"\n"}])", 1},
      {"a text", Json("hello"), R"([{"insert":"\n"}])", 1},
      {"an object", parse(R"({"ops":[{"insert":"a\n"}]})"), R"([{"insert":"\n"}])", 1},
      {"a number", Json(5), R"([{"insert":"\n"}])", 1},
      {"ops that are not objects", parse(R"([1,"a",null,[],{"insert":"ok\n"}])"),
       R"([{"insert":"ok\n"}])", 4},
      {"ops without insert", parse(R"([{"retain":3},{"delete":1},{"insert":"kept\n"}])"),
       R"([{"insert":"kept\n"}])", 2},
      {"inserts of the wrong kind",
       parse(R"([{"insert":5},{"insert":true},{"insert":null},{"insert":[1]},{"insert":{}},
                 {"insert":"x\n"}])"),
       R"([{"insert":"x\n"}])", 5},
      {"attributes that are not an object", parse(R"([{"insert":"a","attributes":[1]},
                                                     {"insert":"b","attributes":"bold"},
                                                     {"insert":"\n"}])"),
       R"([{"insert":"ab\n"}])", 2},
      {"nothing usable at all", parse(R"([{"retain":1},7])"), R"([{"insert":"\n"}])", 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    const DeltaDocument document = DeltaDocument::fromJson(c.input, &problems);
    EXPECT_EQ(document.toJson().dump(), parse(c.normalised).dump()) << c.name;
    EXPECT_EQ(problems.size(), c.problems) << c.name;
    for (const std::string& problem : problems)
      EXPECT_FALSE(problem.empty()) << c.name;
  }
}

TEST(DeltaDocumentTest, RepairsTextThatIsNotUtf8) {
  Json delta = Json::array();
  // The literal is split because "b" is a hex digit and would be read as part of the escape.
  delta.push_back({{"insert", std::string("a\xff"
                                          "b\xc3")}});
  std::vector<std::string> problems;
  const DeltaDocument document = DeltaDocument::fromJson(delta, &problems);
  // Both bad bytes sit in one insert and are reported once, though each gets its own U+FFFD.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(document.ops().front().text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\n");
  EXPECT_NO_THROW(document.toJson().dump());
}

TEST(DeltaDocumentTest, DefaultIsTheEmptyDocumentAndLengthsCountCharacters) {
  EXPECT_EQ(DeltaDocument().toJson().dump(), R"([{"insert":"\n"}])");
  EXPECT_EQ(DeltaDocument().length(), 1u);
  const auto document =
      DeltaDocument::fromJson(parse(R"([{"insert":"Привет 👍"},{"insert":{"image":"x"}},
                                       {"insert":"\n"}])"));
  // The text has 8 characters, the emoji counting as one; the embed and the line feed add one
  // each. Counting UTF-16 units would give 11.
  EXPECT_EQ(document.length(), 10u);
}

TEST(DeltaDocumentTest, BuilderMergesAndEndsWithALineFeed) {
  DeltaBuilder builder;
  builder.insertText("a", parse(R"({"bold":true})"));
  // Empty text is dropped at once and so doesn't separate "a" from "b". The null value below is
  // dropped as well, which makes the attributes of both equal and lets them merge.
  builder.insertText("", parse(R"({"italic":true})"));
  builder.insertText("b", parse(R"({"bold":true,"x":null})"));
  builder.insertEmbed(parse(R"({"image":"p"})"));
  // finish() is called on an rvalue, so the builder is used up and must not be filled any further.
  // The closing line feed is added here, after the embed.
  const Json json = std::move(builder).finish().toJson();
  EXPECT_EQ(json.dump(),
            parse(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":{"image":"p"}},
                      {"insert":"\n"}])")
                .dump());
}

// A mark is shown only if its value is exactly true, so strike with false and code with a text go
// into the rest. Nothing is lost that way: joining the parts restores the full map in sorted key
// order.
TEST(DeltaFormatTest, SplitsShownAttributesFromCarriedOnes) {
  const InlineAttributes split = splitInlineAttributes(
      parse(R"({"italic":true,"bold":true,"color":"red","strike":false,"link":"https://a",
                "code":"yes"})"));
  EXPECT_EQ(split.marks, (std::vector<std::string>{"bold", "italic"}));
  EXPECT_EQ(split.link, "https://a");
  EXPECT_EQ(split.rest.dump(), R"({"code":"yes","color":"red","strike":false})");
  EXPECT_EQ(
      joinAttributes(split).dump(),
      R"({"bold":true,"code":"yes","color":"red","italic":true,"link":"https://a","strike":false})");
  // A line feed's shown marks stay inline; everything else describes its line.
  const NewlineAttributes newline =
      splitNewlineAttributes(parse(R"({"bold":true,"list":"bullet","color":"red"})"));
  EXPECT_EQ(newline.inlines.marks, (std::vector<std::string>{"bold"}));
  EXPECT_TRUE(newline.inlines.rest.is_null());
  EXPECT_EQ(newline.line.dump(), R"({"color":"red","list":"bullet"})");
  // An empty remainder is null, not an empty object, in line with the normal form, which has no
  // empty attribute maps.
  EXPECT_TRUE(splitInlineAttributes(nullptr).rest.is_null());
  EXPECT_TRUE(joinAttributes(InlineAttributes{}).is_null());
}

// Values of the wrong type or out of range fall back to the default instead of being clamped:
// header 9 is no heading, and indent 12 is no indent. A code block may name its language instead
// of saying true. Left alignment is itself the default, so it leaves no trace.
TEST(DeltaFormatTest, ReadsTheShownLineFormat) {
  const struct {
    const char* attributes;
    LineFormat format;
  } cases[] = {
      {"null", {}},
      {R"({"header":3})", {.header = 3}},
      {R"({"header":9})", {}},
      {R"({"header":"3"})", {}},
      {R"({"list":"checked","indent":2})", {.list = ListKind::checked, .indent = 2}},
      {R"({"list":"other","indent":12})", {}},
      {R"({"blockquote":true,"align":"center"})", {.blockquote = true, .align = LineAlign::center}},
      {R"({"code-block":"javascript"})", {.codeBlock = true}},
      {R"({"code-block":false,"align":"left"})", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lineFormatOf(parse(c.attributes)), c.format) << c.attributes;
}

TEST(DeltaFormatTest, NumbersOrderedItemsAsQuillCounts) {
  const LineFormat ordered{.list = ListKind::ordered};
  const LineFormat nested{.list = ListKind::ordered, .indent = 1};
  const LineFormat bullet{.list = ListKind::bullet};
  // The counter remembers earlier lines, so lines have to be passed in document order, including
  // those that aren't list items. Those return 0 but can still end a count.
  ListNumbering numbering;
  EXPECT_EQ(numbering.next(ordered), 1);
  EXPECT_EQ(numbering.next(nested), 1);
  EXPECT_EQ(numbering.next(nested), 2);
  EXPECT_EQ(numbering.next(ordered), 2);  // deeper items do not interrupt the count
  EXPECT_EQ(numbering.next(nested), 1);   // a new sub-list starts again
  EXPECT_EQ(numbering.next(bullet), 0);
  EXPECT_EQ(numbering.next(ordered), 1);  // another kind at this level starts again
  EXPECT_EQ(numbering.next(LineFormat{}), 0);
  EXPECT_EQ(numbering.next(ordered), 1);
  // The style follows the indent: digits at 0, letters at 1 and Roman numerals at 2, so 2 becomes
  // "b." and 4 becomes "iv.". The other list kinds ignore the number.
  EXPECT_EQ(listMarker(ordered, 12), "12.");
  EXPECT_EQ(listMarker(nested, 2), "b.");
  EXPECT_EQ(listMarker({.list = ListKind::ordered, .indent = 2}, 4), "iv.");
  EXPECT_EQ(listMarker(bullet, 0), "•");
  EXPECT_EQ(listMarker({.list = ListKind::unchecked}, 0), "☐");
  EXPECT_EQ(listMarker({.list = ListKind::checked}, 0), "☑");
  EXPECT_EQ(listMarker(LineFormat{}, 0), "");
}

TEST(DeltaFormatTest, TogglesLineFormatsLikeTheToolbar) {
  const Json header = parse(R"({"header":3,"align":"center"})");
  // Setting a list replaces the heading but keeps the alignment.
  EXPECT_EQ(withLineFormat(header, "list", "bullet", true).dump(),
            R"({"align":"center","list":"bullet"})");
  // Removing the last attribute gives null, not an empty object.
  EXPECT_TRUE(withLineFormat(parse(R"({"header":3})"), "header", 3, false).is_null());
  // A checked item already belongs to the checklist.
  const Json checked = parse(R"({"list":"checked"})");
  EXPECT_TRUE(lineHasFormat(checked, "list", "unchecked"));
  // Applying the checklist format to a ticked item must not clear its tick.
  EXPECT_EQ(withLineFormat(checked, "list", "unchecked", true).dump(), R"({"list":"checked"})");
  // A toggle switches off only when all the selected lines already have the format. With one plain
  // line among them, as in the next check, it switches on for the whole selection.
  EXPECT_FALSE(toggleTurnsOn({checked, parse(R"({"list":"unchecked"})")}, "list", "unchecked"));
  EXPECT_TRUE(toggleTurnsOn({checked, nullptr}, "list", "unchecked"));
  EXPECT_FALSE(toggleTurnsOn({parse(R"({"code-block":"rust"})")}, "code-block", true));
  // Enter at the end of a heading continues with a plain line, and after a ticked item with an
  // unticked one.
  EXPECT_EQ(lineAfterEnterAtEnd(parse(R"({"header":2})")), Json(nullptr));
  EXPECT_EQ(lineAfterEnterAtEnd(checked).dump(), R"({"list":"unchecked"})");
  // Leaving a list drops the indent together with the list kind, while the alignment stays.
  EXPECT_EQ(lineEndingList(parse(R"({"list":"bullet","indent":2,"align":"right"})")).dump(),
            R"({"align":"right"})");
}

}  // namespace
}  // namespace zorv
