/*
 * Tests the .docx export from its smallest steps up to whole documents: run settings and colours,
 * grouping of Delta operations into blocks, list numbering, then finished files and the embedded
 * font. The document tests build a file as a string of bytes, take an XML part out of the zip and
 * query it with pugixml. Most of them go through a small helper that parses the main part and
 * collects its top-level paragraphs. Index 0 there is the title, so the content under test starts
 * at 1, or at 2 when authors are given. The numbering tests depend on call order, because one
 * numbering object carries its counts from line to line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "docx_test_support.h"
#include "import_export/delta_blocks.h"
#include "import_export/docx_build.h"
#include "import_export/docx_font.h"
#include "import_export/docx_list_numbering.h"
#include "import_export/docx_run.h"
#include "import_export/docx_writer.h"
#include "support/zip_fixture.h"

namespace zorv {
namespace {

using testing::deltaOps;
using testing::wordText;
using testing::zipEntry;

// The body paragraphs of a document.
struct Body {
  // Takes direct children of the body, so paragraphs inside table cells are not counted. The nodes
  // are handles into xml, which therefore has to live as long as they are used.
  explicit Body(const std::string& docx) {
    testing::parseXml(xml, zipEntry(docx, "word/document.xml"));
    for (const pugi::xpath_node& p : xml.select_nodes("/w:document/w:body/w:p"))
      paragraphs.push_back(p.node());
  }
  // pugixml returns null nodes and empty values for whatever is absent, so the chain needs no
  // checks and "" means a paragraph without a style.
  static std::string style(pugi::xml_node p) {
    return p.child("w:pPr").child("w:pStyle").attribute("w:val").value();
  }
  pugi::xml_document xml;
  std::vector<pugi::xml_node> paragraphs;
};

// Only real JSON booleans switch a format on: the string "true" and the number 1 leave the
// defaults. A run has a single decoration, and underline wins when strike is set as well. An
// unknown size such as "12px" is ignored, and so is a background colour.
TEST(DocxRunTest, SettingsFollowTheAttributes) {
  const struct {
    const char* attributes;
    DocxRunSettings settings;
  } cases[] = {
      {"null", {}},
      {R"({"bold": true, "italic": true})", {.bold = true, .italic = true}},
      {R"({"bold": "true", "italic": 1})", {}},
      {R"({"underline": true, "strike": true})", {.decoration = RunDecoration::underline}},
      {R"({"strike": true})", {.decoration = RunDecoration::strike}},
      {R"({"underline": false, "strike": true})", {.decoration = RunDecoration::strike}},
      {R"({"size": "small"})", {.points = 11.2, .sized = true}},
      {R"({"size": "large"})", {.points = 16.8, .sized = true}},
      {R"({"size": "huge"})", {.points = 25.2, .sized = true}},
      {R"({"size": "12px"})", {}},
      {R"({"color": "#ff0000", "background": "#00ff00"})", {.colour = "FF0000"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(docxRunSettings(Json::parse(c.attributes)), c.settings) << c.attributes;
  // Word stores sizes in half points, rounded to the nearest whole one: 11.2 gives 22.4 and so 22,
  // 16.8 gives 33.6 and so 34, 25.2 gives 50.4 and so 50.
  const struct {
    double points;
    int halfPoints;
  } sizes[] = {{14, 28}, {11.2, 22}, {16.8, 34}, {25.2, 50}};
  for (const auto& s : sizes)
    EXPECT_EQ(docxHalfPoints(s.points), s.halfPoints) << s.points;
}

// Two steps are tested. The first drops one "#" and then a "0x" prefix and turns the rest to upper
// case, so "##123456" keeps its second "#" and is refused later. The second accepts six digits as
// they are, doubles three (ABC to AABBCC) and keeps the last six of eight (FF00AA11 to 00AA11).
// Colour names and rgb() give no value.
TEST(DocxRunTest, ColourForms) {
  const struct {
    const char* colour;  // JSON
    const char* text;
    std::optional<std::string> hex;
  } cases[] = {
      {R"("#a1b2c3")", "A1B2C3", "A1B2C3"},
      {R"("0xff00aa11")", "FF00AA11", "00AA11"},
      {R"("0Xabcdef")", "ABCDEF", "ABCDEF"},
      {R"("#0x123456")", "123456", "123456"},
      {R"("##123456")", "#123456", std::nullopt},
      {R"("#abc")", "ABC", "AABBCC"},
      {R"("red")", "RED", std::nullopt},
      {R"j("rgb(1, 2, 3)")j", "RGB(1, 2, 3)", std::nullopt},
      {"true", "TRUE", std::nullopt},
      {R"("")", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(docxColourText(Json::parse(c.colour)), c.text) << c.colour;
    // Fed with the expected text, not with the result of the line above, so a fault in one step
    // does not show up as a fault in the other.
    EXPECT_EQ(docxHexColour(c.text), c.hex) << c.colour;
  }
}

// In a Delta, the newline carries the format of the line it ends. Neighbouring list lines form one
// block whatever their list kind, and the block takes the kind of its first line. Each plain line
// becomes a block of its own. The doubled newline after "q" gives the quote an empty second line,
// the image leaves nothing behind, and "tail" counts as a line although no newline follows it.
TEST(DeltaBlocksTest, GroupsLinesIntoBlocksOfAKind) {
  const auto blocks = parseDeltaBlocks(deltaOps(R"([
      {"insert": "T"}, {"insert": "\n", "attributes": {"header": 2}},
      {"insert": "U\n", "attributes": {"header": 3}},
      {"insert": "a "}, {"insert": "b", "attributes": {"bold": true}}, {"insert": " c"},
      {"insert": "\n", "attributes": {"list": "bullet"}},
      {"insert": "d\n", "attributes": {"list": "ordered", "indent": 1}},
      {"insert": "e"}, {"insert": "\n", "attributes": {"list": "checked"}},
      {"insert": "p1\np2\n"},
      {"insert": "q"}, {"insert": "\n\n", "attributes": {"blockquote": true}},
      {"insert": {"image": "x.png"}}, {"insert": "tail"}])"));
  const struct {
    BlockKind kind;
    int level;
    std::vector<std::string> lines;  // fragments joined by "|"
  } expected[] = {
      {BlockKind::heading, 2, {"T"}},
      {BlockKind::heading, 3, {"U"}},
      {BlockKind::bullet, 0, {"a |b| c", "d", "e"}},
      {BlockKind::plain, 0, {"p1"}},
      {BlockKind::plain, 0, {"p2"}},
      {BlockKind::quote, 0, {"q", ""}},
      {BlockKind::plain, 0, {"tail"}},
  };
  // Fatal, because the loop indexes expected by block number.
  ASSERT_EQ(blocks.size(), std::size(expected));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].kind, expected[i].kind) << i;
    EXPECT_EQ(blocks[i].headingLevel, expected[i].level) << i;
    std::vector<std::string> lines;
    for (const DeltaLine& line : blocks[i].lines) {
      std::string text;
      // The bar makes fragment borders visible: "a |b| c" shows that the bold part stayed a
      // separate fragment.
      for (const DeltaFragment& fragment : line.fragments)
        text += (text.empty() ? "" : "|") + fragment.text;
      lines.push_back(text);
    }
    EXPECT_EQ(lines, expected[i].lines) << i;
  }
  const DeltaLine& listLine = blocks[2].lines[0];
  EXPECT_EQ(listLine.fragments[1].attributes, Json::parse(R"({"bold": true})"));
  // The block says bullet, yet the line keeps its own kind and indent. Code that numbers the items
  // has to look at the line, not at the block.
  EXPECT_EQ(blocks[2].lines[1].format.list, ListKind::ordered);
  EXPECT_EQ(blocks[2].lines[1].format.indent, 1);
}

// A bare number, a retain, an empty insert and an empty embed are skipped without an error, and
// the result is an empty list, not one empty block.
TEST(DeltaBlocksTest, NothingReadableGivesNoBlocks) {
  for (const char* ops : {"[]", R"([1, {"retain": 3}, {"insert": ""}, {"insert": {}}])"})
    EXPECT_TRUE(parseDeltaBlocks(deltaOps(ops)).empty()) << ops;
}

// Id 0 means no numbering and all bullets share one id, while ordered lists get ids from 2
// upwards. A bullet nested deeper leaves the outer count alone, so the ordered line after it stays
// at 2. Plain text or a bullet at the same level ends the count, and the next ordered line gets a
// new id, 3 and then 4. After the checked line, the level 1 item can stay in 4, as nothing was
// counted at that level there.
TEST(DocxListNumberingTest, NewInstanceWhereWordsCountWouldDifferFromTheEditors) {
  const auto line = [](ListKind list, int indent = 0) {
    return LineFormat{.list = list, .indent = indent};
  };
  // One object serves all the steps, since each id depends on the lines given before it.
  DocxListNumbering numbering;
  const int bullet = DocxListNumbering::kBulletNumId;
  // 1. 2. (a. b.) 3. | text | 1. | • at level 0 | 1. (restarted by the bullet)
  const struct {
    LineFormat line;
    int numId;
  } steps[] = {
      {line(ListKind::ordered), 2},        {line(ListKind::ordered), 2},
      {line(ListKind::ordered, 1), 2},     {line(ListKind::ordered, 1), 2},
      {line(ListKind::bullet, 2), bullet}, {line(ListKind::ordered), 2},
      {line(ListKind::none), 0},           {line(ListKind::ordered), 3},
      {line(ListKind::bullet), bullet},    {line(ListKind::ordered), 4},
      {line(ListKind::checked), 0},        {line(ListKind::ordered, 1), 4},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(numbering.numIdOf(steps[i].line), steps[i].numId) << i;
  using Starts = DocxListNumbering::Starts;
  // Instances are stored in the order of their ids, starting from 2: index 0 belongs to id 2 and
  // index 1 to id 3. Each holds one start value for each of nine levels.
  ASSERT_EQ(numbering.orderedInstances().size(), 3u);
  EXPECT_EQ(numbering.orderedInstances()[0], (Starts{1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

// The number 3 appears here in two meanings. It is the id of the second ordered instance, and also
// the value from which level 0 of that instance starts, because two outer items were counted
// before. Level 1 starts again at 1. Were the outer start left at 1, the next outer item would
// show 1 instead of 3.
TEST(DocxListNumberingTest, DeeperRestartKeepsTheOuterCount) {
  DocxListNumbering numbering;
  const LineFormat outer{.list = ListKind::ordered};
  const LineFormat inner{.list = ListKind::ordered, .indent = 1};
  const LineFormat innerBullet{.list = ListKind::bullet, .indent = 1};
  numbering.numIdOf(outer);                          // 1.
  numbering.numIdOf(outer);                          // 2.
  numbering.numIdOf(inner);                          // a.
  numbering.numIdOf(innerBullet);                    // •, ends the count at level 1
  EXPECT_EQ(numbering.numIdOf(inner), 3);            // a. again: a new instance
  EXPECT_EQ(numbering.orderedInstances()[1][0], 3);  // whose next outer item is 3.
  EXPECT_EQ(numbering.orderedInstances()[1][1], 1);
  EXPECT_EQ(numbering.numIdOf(outer), 3);
}

// With no authors the author paragraph is left out altogether, not written empty, so the body text
// moves from index 2 to index 1. Several authors share one paragraph, joined by a comma and a
// space.
TEST(DocxDocumentTest, TitleAndAuthorHeadings) {
  const auto ops = deltaOps(R"([{"insert": "Body\n"}])");
  const Body alone(buildDocx({}, ops, "Книга"));
  ASSERT_EQ(alone.paragraphs.size(), 2u);
  EXPECT_EQ(Body::style(alone.paragraphs[0]), "Heading2");
  EXPECT_EQ(wordText(alone.paragraphs[0]), "Книга");
  EXPECT_EQ(Body::style(alone.paragraphs[1]), "");
  EXPECT_EQ(wordText(alone.paragraphs[1]), "Body");

  const Body withAuthors(buildDocx({"Ann", "Bob"}, ops, "T"));
  ASSERT_EQ(withAuthors.paragraphs.size(), 3u);
  EXPECT_EQ(Body::style(withAuthors.paragraphs[1]), "Heading3");
  EXPECT_EQ(wordText(withAuthors.paragraphs[1]), "Ann, Bob");
  const pugi::xml_node heading = withAuthors.paragraphs[0].child("w:pPr");
  // Indent and alignment are written on the heading paragraph itself, which is why they are read
  // from its properties and not from the style.
  EXPECT_STREQ(heading.child("w:ind").attribute("w:firstLine").value(), "709");
  EXPECT_STREQ(heading.child("w:jc").attribute("w:val").value(), "left");
}

// Seven inserts give eight paragraphs, as the title comes first with style Heading2. Header levels
// map straight to the style of the same number. Word's name for justified text is "both", and an
// alignment that is not recognised, such as "start", falls back to left just like a missing one.
TEST(DocxDocumentTest, HeadingLevelsAndParagraphAlignment) {
  const Body body(buildDocx({}, deltaOps(R"([
      {"insert": "h1\n", "attributes": {"header": 1}},
      {"insert": "h6\n", "attributes": {"header": 6}},
      {"insert": "c\n", "attributes": {"align": "center"}},
      {"insert": "r\n", "attributes": {"align": "right"}},
      {"insert": "j\n", "attributes": {"align": "justify"}},
      {"insert": "s\n", "attributes": {"align": "start"}},
      {"insert": "n\n"}])"),
                            "T"));
  const struct {
    const char* style;
    const char* jc;
  } expected[] = {{"Heading2", "left"}, {"Heading1", "left"}, {"Heading6", "left"}, {"", "center"},
                  {"", "right"},        {"", "both"},         {"", "left"},         {"", "left"}};
  ASSERT_EQ(body.paragraphs.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const pugi::xml_node p = body.paragraphs[i];
    EXPECT_EQ(Body::style(p), expected[i].style) << i;
    EXPECT_STREQ(p.child("w:pPr").child("w:jc").attribute("w:val").value(), expected[i].jc) << i;
    EXPECT_STREQ(p.child("w:pPr").child("w:ind").attribute("w:firstLine").value(), "709") << i;
  }
  // Index 3 is the centred line, the first paragraph after the title and the two headings.
  const pugi::xml_node spacing = body.paragraphs[3].child("w:pPr").child("w:spacing");
  EXPECT_STREQ(spacing.attribute("w:before").value(), "20");
  EXPECT_STREQ(spacing.attribute("w:after").value(), "20");
  // Real heading styles: outline levels for navigation, the embedded sans font.
  pugi::xml_document styles;
  testing::parseXml(styles, zipEntry(buildDocx({}, {}, "T"), "word/styles.xml"));
  const pugi::xml_node h3 = styles.select_node("//w:style[@w:styleId='Heading3']").node();
  // Outline levels count from zero, so Heading3 has level 2. The leading dot in the query keeps
  // the search inside this style; without it the whole part would be searched.
  EXPECT_STREQ(h3.select_node(".//w:outlineLvl").node().attribute("w:val").value(), "2");
  EXPECT_STREQ(h3.select_node(".//w:rFonts").node().attribute("w:ascii").value(), "Roboto");
}

// The second paragraph holds three runs with different settings, the third a heading made of two.
TEST(DocxDocumentTest, RunsCarryTheirSettings) {
  const Body body(buildDocx({}, deltaOps(R"([
      {"insert": "plain"},
      {"insert": "all", "attributes": {"bold": true, "italic": true, "underline": true,
                                       "strike": true, "color": "#a1b2c3", "size": "large"}},
      {"insert": "x", "attributes": {"strike": true, "color": "red"}},
      {"insert": "\n"},
      {"insert": "big", "attributes": {"size": "huge"}}, {"insert": "h"},
      {"insert": "\n", "attributes": {"header": 2}}])"),
                            "T"));
  ASSERT_EQ(body.paragraphs.size(), 3u);
  const auto runs = body.paragraphs[1].select_nodes("w:r/w:rPr");
  ASSERT_EQ(runs.size(), 3u);
  const pugi::xml_node plain = runs[0].node();
  EXPECT_STREQ(plain.child("w:rFonts").attribute("w:ascii").value(), "Times New Roman");
  EXPECT_STREQ(plain.child("w:sz").attribute("w:val").value(), "28");
  // A setting that is off is expected to have no element at all, not an element saying false.
  for (const char* absent : {"w:b", "w:i", "w:u", "w:strike", "w:color", "w:highlight"})
    EXPECT_FALSE(plain.child(absent)) << absent;
  const pugi::xml_node all = runs[1].node();
  for (const char* present : {"w:b", "w:i"})
    EXPECT_TRUE(all.child(present)) << present;
  EXPECT_STREQ(all.child("w:u").attribute("w:val").value(), "single");
  // Underline and strike were both asked for; a run carries one decoration, and underline takes
  // precedence.
  EXPECT_FALSE(all.child("w:strike"));
  EXPECT_STREQ(all.child("w:color").attribute("w:val").value(), "A1B2C3");
  // The "large" size is 16.8 points, which rounds to 34 half points; the unsized run above has 28,
  // that is 14 points.
  EXPECT_STREQ(all.child("w:sz").attribute("w:val").value(), "34");
  const pugi::xml_node struck = runs[2].node();
  EXPECT_TRUE(struck.child("w:strike"));
  EXPECT_FALSE(struck.child("w:color")) << "a colour Word cannot read is left out";
  // Heading runs take font and size from the style unless the fragment sets a size.
  const auto heading = body.paragraphs[2].select_nodes("w:r/w:rPr");
  ASSERT_EQ(heading.size(), 2u);
  // Only the "huge" fragment writes a size of its own: 25.2 points, or 50 half points.
  EXPECT_STREQ(heading[0].node().child("w:sz").attribute("w:val").value(), "50");
  EXPECT_FALSE(heading[1].node().child("w:sz"));
  EXPECT_FALSE(heading[1].node().child("w:rFonts"));
}

// Bullets use id 1 and the ordered items share id 2, with the Delta indent becoming the level. The
// checked line has an indent of 2 but no numbering: its mark is part of the text.
TEST(DocxDocumentTest, OneListItemPerLineWithItsFormattingAndNesting) {
  const std::string docx = buildDocx({}, deltaOps(R"([
      {"insert": "one "}, {"insert": "bold", "attributes": {"bold": true}}, {"insert": " word"},
      {"insert": "\n", "attributes": {"list": "bullet"}},
      {"insert": "nested"}, {"insert": "\n", "attributes": {"list": "bullet", "indent": 1}},
      {"insert": "first"}, {"insert": "\n", "attributes": {"list": "ordered"}},
      {"insert": "second"}, {"insert": "\n", "attributes": {"list": "ordered"}},
      {"insert": "done"}, {"insert": "\n", "attributes": {"list": "checked", "indent": 2}}])"),
                                     "T");
  const Body body(docx);
  ASSERT_EQ(body.paragraphs.size(), 6u);
  const struct {
    const char* text;
    const char* level;  // "" for no numbering
    const char* numId;
  } expected[] = {{"one bold word", "0", "1"},
                  {"nested", "1", "1"},
                  {"first", "0", "2"},
                  {"second", "0", "2"},
                  {"☒ done", "", ""}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Shifted by one to pass over the title.
    const pugi::xml_node p = body.paragraphs[i + 1];
    EXPECT_EQ(wordText(p), expected[i].text) << i;
    // If the paragraph has no numbering, this is a null node and both values below read as "",
    // which is what the last row of the table expects.
    const pugi::xml_node numPr = p.child("w:pPr").child("w:numPr");
    EXPECT_STREQ(numPr.child("w:ilvl").attribute("w:val").value(), expected[i].level) << i;
    EXPECT_STREQ(numPr.child("w:numId").attribute("w:val").value(), expected[i].numId) << i;
  }
  const auto runs = body.paragraphs[1].select_nodes("w:r");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_FALSE(runs[0].node().child("w:rPr").child("w:b"));
  EXPECT_TRUE(runs[1].node().child("w:rPr").child("w:b"));

  pugi::xml_document numbering;
  testing::parseXml(numbering, zipEntry(docx, "word/numbering.xml"));
  // Follows the two steps Word takes: the id leads to an abstract definition, and the level inside
  // that definition gives the format. For id 2 and level 1 the answer is "lowerLetter". If a step
  // finds nothing, the result is an empty string and the comparison fails.
  const auto format = [&](const char* numId, const char* level) {
    const std::string abstract =
        numbering
            .select_node(("//w:num[@w:numId='" + std::string(numId) + "']/w:abstractNumId").c_str())
            .node()
            .attribute("w:val")
            .value();
    return std::string(numbering
                           .select_node(("//w:abstractNum[@w:abstractNumId='" + abstract +
                                         "']/w:lvl[@w:ilvl='" + level + "']/w:numFmt")
                                            .c_str())
                           .node()
                           .attribute("w:val")
                           .value());
  };
  EXPECT_EQ(format("1", "0"), "bullet");
  EXPECT_EQ(format("2", "0"), "decimal");
  EXPECT_EQ(format("2", "1"), "lowerLetter");
}

// The space in the address is stored as %20. Two links to the same address share one relationship,
// so a single external entry is expected for both. The javascript link loses its target but keeps
// its text, which is why "bad" still appears in the paragraph.
TEST(DocxDocumentTest, SafeLinksBecomeExternalHyperlinks) {
  const std::string docx = buildDocx({}, deltaOps(R"j([
      {"insert": "site", "attributes": {"link": "https://example.org/a b?x=1&y=2"}},
      {"insert": " "},
      {"insert": "again", "attributes": {"link": "https://example.org/a b?x=1&y=2"}},
      {"insert": " "},
      {"insert": "bad", "attributes": {"link": "javascript:alert(1)"}},
      {"insert": "\n"}])j"),
                                     "T");
  const Body body(docx);
  const auto links = body.paragraphs[1].select_nodes("w:hyperlink");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(wordText(links[0].node()), "site");
  // Comparing the two ids shows the sharing from the document's side; the count of external
  // relationships below shows it from the other.
  EXPECT_STREQ(links[0].node().attribute("r:id").value(),
               links[1].node().attribute("r:id").value());
  EXPECT_EQ(wordText(body.paragraphs[1]), "site again bad");
  pugi::xml_document rels;
  testing::parseXml(rels, zipEntry(docx, "word/_rels/document.xml.rels"));
  const std::string id = links[0].node().attribute("r:id").value();
  const pugi::xml_node rel = rels.select_node(("//Relationship[@Id='" + id + "']").c_str()).node();
  // The parser has already undone the XML escaping, so the ampersand is compared as a plain
  // character.
  EXPECT_STREQ(rel.attribute("Target").value(), "https://example.org/a%20b?x=1&y=2");
  EXPECT_STREQ(rel.attribute("TargetMode").value(), "External");
  EXPECT_EQ(rels.select_nodes("//Relationship[@TargetMode='External']").size(), 1u);

  // Covers the target check by itself: leading spaces are trimmed and "&amp;" is decoded, http and
  // mailto pass, and data, vbscript and an empty link give no target.
  const struct {
    const char* link;
    std::optional<std::string> target;
  } targets[] = {{"mailto:a@b.c", "mailto:a@b.c"},
                 {"  http://x.y/&amp;z", "http://x.y/&z"},
                 {"data:text/html,<b>", std::nullopt},
                 {"vbscript:x", std::nullopt},
                 {"", std::nullopt}};
  for (const auto& t : targets)
    EXPECT_EQ(docxLinkTarget(t.link), t.target) << t.link;
}

TEST(DocxDocumentTest, CharactersXmlCannotHoldAreLeftOut) {
  // The pieces are joined at run time for a reason. A hex escape takes in every hex digit that
  // follows, so "\xBF" directly before "b" would be read as one longer escape. A zero byte inside
  // a plain literal would end the string there, hence the separate one-character string.
  const std::string text =
      std::string("a\x01\x0b\x1f") + "\xEF\xBF\xBF" + "b\tc" + std::string(1, '\0') + "d\xff";
  const Json op = {{"insert", text + "\n"}};
  const std::string docx = buildDocx({std::string("Au\x02thor")}, {op}, "Ti\x07tle");
  for (const char* part : {"word/document.xml", "docProps/core.xml"}) {
    pugi::xml_document xml;
    testing::parseXml(xml, zipEntry(docx, part));
  }
  const Body body(docx);
  ASSERT_EQ(body.paragraphs.size(), 3u);
  EXPECT_EQ(wordText(body.paragraphs[0]), "Title");
  EXPECT_EQ(wordText(body.paragraphs[1]), "Author");
  // The control characters, U+FFFF and the zero byte vanish while the tab stays. The stray byte
  // 0xFF is not valid UTF-8 and turns into U+FFFD, the three bytes at the end.
  EXPECT_EQ(wordText(body.paragraphs[2]), "ab\tcd\xEF\xBF\xBD");
}

// Each entry takes four rows in a grid of three columns, and fields it lacks still get empty
// cells, as the second entry shows. The date is switched off here, so the label widens to two
// columns: "3/1" and "novel/2" together fill the three.
TEST(DocxDocumentTest, ListDropIsATable) {
  const DropDoc list = testing::testDrop("Reading", R"([
      {"check": true, "title": true, "count": true, "label": true, "date": false,
       "description": true, "link": true},
      {"check": true, "title": "Book", "count": 3, "label": "novel", "description": "l1\nl2",
       "link": "https://example.org"},
      {"check": false, "title": "Other", "link": "javascript:x"}])",
                                         DropType::list);
  const std::string docx = buildDropDocx(list);
  const Body body(docx);
  ASSERT_EQ(body.paragraphs.size(), 1u);
  EXPECT_EQ(wordText(body.paragraphs[0]), "Reading");
  const auto rows = body.xml.select_nodes("/w:document/w:body/w:tbl/w:tr");
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : rows) {
    cells.emplace_back();
    for (pugi::xml_node tc : row.node().children("w:tc")) {
      // A cell that covers one column may have no gridSpan element, so 1 is the default.
      const int span = tc.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1);
      cells.back().push_back(wordText(tc) + "/" + std::to_string(span));
    }
  }
  // Each string is the cell's text, a slash and the number of columns it spans; the spans of every
  // row add up to 3.
  const std::vector<std::vector<std::string>> expected = {
      {"☒/1", "Book/2"},  {"3/1", "novel/2"}, {"l1\nl2/3"}, {"/3"},
      {"☐/1", "Other/2"}, {"/1", "/2"},       {"/3"},       {"/3"}};
  EXPECT_EQ(cells, expected);
  // The title links only through a safe target.
  EXPECT_EQ(rows[0].node().select_nodes(".//w:hyperlink").size(), 1u);
  // Row 4 is the first row of the second entry, whose javascript link must leave the title as
  // plain text.
  EXPECT_EQ(rows[4].node().select_nodes(".//w:hyperlink").size(), 0u);
  // Being inside a hyperlink must not cost the title its bold setting.
  EXPECT_TRUE(rows[0].node().select_node(".//w:hyperlink/w:r/w:rPr/w:b"));
}

// Flattens the body into strings to check order and spacing together: "style:text" stands for a
// paragraph and "[text]" for a table, so a lone ":" is an empty paragraph without a style. With
// titles on, an empty paragraph follows each drop title and another separates the drops.
TEST(DocxDocumentTest, FlowKeepsDropOrderWithTablesForListDrops) {
  const std::vector<DropDoc> drops = {
      testing::testDrop("First", R"([{"insert": "one\n"}])"),
      testing::testDrop("List", R"([{"title": true}, {"title": "entry"}])", DropType::list),
      testing::testDrop("Third", R"([{"insert": "three"}])")};
  const Body titled(buildFlowDocx({"zorvapp"}, "Flow", drops, true));
  std::vector<std::string> texts;
  for (pugi::xml_node node : titled.xml.child("w:document").child("w:body").children()) {
    const std::string name = node.name();
    // The section properties are a child of the body too, but they are page settings and not
    // content.
    if (name == "w:sectPr")
      continue;
    texts.push_back(name == "w:tbl" ? "[" + wordText(node) + "]"
                                    : Body::style(node) + ":" + wordText(node));
  }
  const std::vector<std::string> expected = {"Heading2:Flow",  "Heading3:zorvapp",
                                             "Heading2:First", ":",
                                             ":one",           ":",
                                             "Heading2:List",  ":",
                                             "[entry]",        ":",
                                             "Heading2:Third", ":",
                                             ":three"};
  EXPECT_EQ(texts, expected);

  const Body untitled(buildFlowDocx({}, "Flow", drops, false));
  // The table is not among the five, since only paragraphs directly in the body are collected.
  // Without titles, the empty paragraphs that remain are the ones between drops.
  EXPECT_EQ(untitled.paragraphs.size(), 5u);  // Flow, one, "", the table, "", three
  EXPECT_EQ(untitled.xml.select_nodes("//w:tbl").size(), 1u);
}

TEST(DocxFontTest, EmbeddedFontIsObfuscatedWithItsKey) {
  // Each byte equals its own position, so a changed or moved byte is easy to spot.
  std::string font(64, '\0');
  for (std::size_t i = 0; i < font.size(); ++i)
    font[i] = static_cast<char>(i);
  const std::string key = docxFontKey(font);
  // 32 hex digits, four dashes and two braces make 38 characters. The first dash follows the
  // opening brace and eight digits, at index 9.
  ASSERT_EQ(key.size(), 38u);
  EXPECT_EQ(key.front(), '{');
  EXPECT_EQ(key[9], '-');
  // Key {00112233-4455-6677-8899-AABBCCDDEEFF}: its bytes in reverse order, twice over.
  const std::string fixed = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
  const std::string obfuscated = obfuscateDocxFont(font, fixed);
  // The first 32 bytes are XORed with the key. Byte 0 meets the key's last byte: 0x00 ^ 0xFF is
  // 0xFF. Byte 15 meets its first, and byte 16 starts again with the last: 0x10 ^ 0xFF is 0xEF.
  // The casts matter because char may be signed, and 0xFF would then compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(obfuscated[0]), 0x00 ^ 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(obfuscated[15]), 0x0F ^ 0x00);
  EXPECT_EQ(static_cast<unsigned char>(obfuscated[16]), 0x10 ^ 0xFF);
  EXPECT_EQ(obfuscated.substr(32), font.substr(32));
  // XOR with the same key undoes itself, so one function serves both directions.
  EXPECT_EQ(obfuscateDocxFont(obfuscated, fixed), font);

  DocxWriter writer(font);
  const std::string docx = writer.finish("T", "");
  pugi::xml_document table;
  testing::parseXml(table, zipEntry(docx, "word/fontTable.xml"));
  const pugi::xml_node embed =
      table.select_node("//w:font[@w:name='Roboto']/w:embedRegular").node();
  // Fatal, because the key used below is read from this element.
  ASSERT_TRUE(embed);
  // The key stored in the font table has to be the one applied to the stored bytes; otherwise a
  // reader could not restore the font.
  EXPECT_EQ(obfuscateDocxFont(zipEntry(docx, "word/fonts/font1.odttf"),
                              embed.attribute("w:fontKey").value()),
            font);
  EXPECT_NE(zipEntry(docx, "[Content_Types].xml").find("obfuscatedFont"), std::string::npos);
}

// An absent entry reads as "" through zipEntry. The font file has to disappear together with
// everything that refers to it: the relationships part, the embed element and the content type. A
// reference left behind would point to a part that does not exist.
TEST(DocxFontTest, MissingFontGivesADocumentWithoutOne) {
  DocxWriter writer(std::nullopt);
  const std::string docx = writer.finish("T", "");
  EXPECT_EQ(zipEntry(docx, "word/fonts/font1.odttf"), "");
  EXPECT_EQ(zipEntry(docx, "word/_rels/fontTable.xml.rels"), "");
  EXPECT_EQ(zipEntry(docx, "word/fontTable.xml").find("embedRegular"), std::string::npos);
  EXPECT_EQ(zipEntry(docx, "[Content_Types].xml").find("odttf"), std::string::npos);
  EXPECT_NE(zipEntry(docx, "word/document.xml").find("w:sectPr"), std::string::npos);
}

TEST(DocxFontTest, RobotoIsFoundOnThisMachine) {
  // Checked before it is dereferenced below, since there may be no font to return. The bytes are
  // then compared with one fixed path, so a Roboto build with different contents from another
  // place fails the test.
  const auto& font = embeddedSansFont();
  ASSERT_TRUE(font) << "fonts-roboto is a set-up dependency";
  std::ifstream file("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
                     std::ios::binary);
  EXPECT_EQ(*font, std::string(std::istreambuf_iterator<char>(file), {}));
}

}  // namespace
}  // namespace zorv
