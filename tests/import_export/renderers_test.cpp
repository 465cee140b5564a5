/*
 * Checks the code that turns stored documents into plain text, text previews, HTML and Delta
 * operations, along with the escaping and link rules they rest on. Bodies are written as JSON
 * text, read by parse, handed to a renderer and compared with the complete expected output, so one
 * changed space or attribute shows up. Several tests walk a table of cases and stream a label into
 * the expectation to tell which row failed. Where two routes should lead to one result, such as
 * feeding text insert by insert or in one piece, both run on the same case.
 */
#include <gtest/gtest.h>

#include "documents/delta_text.h"
#include "documents/text_helpers.h"
#include "import_export/flow_delta.h"
#include "import_export/read_view.h"
#include "structured/drop_text.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

// The text must hold an array at the top. Its elements need not be objects, so a case can hand a
// renderer 1, null or [] beside real operations.
std::vector<Json> parse(const char* json) {
  return Json::parse(json).get<std::vector<Json>>();
}

// Only string inserts contribute text; attributes, image objects, retains and numbers are passed
// over. White space is trimmed from the joined text, not from each insert: "  Word\n" and
// "Second\n" give "Word\nSecond", with the inner line break kept.
TEST(DeltaTextTest, ConcatenatesTextInsertsAndTrims) {
  const struct {
    const char* name;
    const char* ops;
    const char* text;
  } cases[] = {
      {"outer white space", R"([{"insert": "  Word\n"}, {"insert": "Second\n"}])", "Word\nSecond"},
      {"attributes ignored", R"([{"insert": "a", "attributes": {"bold": true}},
          {"insert": "\n", "attributes": {"header": 1}}, {"insert": "b"}])",
       "a\nb"},
      {"embeds add nothing", R"([{"insert": "a"}, {"insert": {"image": "x.png"}},
          {"insert": "b\n"}])",
       "ab"},
      {"malformed operations", R"([1, null, [], {"retain": 1}, {"insert": 5},
          {"insert": null}, {"insert": "a"}])",
       "a"},
      {"Unicode white space", "[{\"insert\": \"\\u00a0\\u3000\\ufeff a b \\u2028\\n\"}]", "a b"},
      {"only white space", R"([{"insert": " \n\t "}])", ""},
      {"empty", "[]", ""},
  };
  for (const auto& c : cases) {
    const std::vector<Json> ops = parse(c.ops);
    EXPECT_EQ(deltaToText(ops), c.text) << c.name;
    // The expected simplified text is derived from the plain one, so this shows only that the two
    // agree. The literal check after the loop fixes what simplifying does.
    EXPECT_EQ(deltaToSimplifiedText(ops), simplifyString(c.text)) << c.name;
  }
  // White space goes inside an insert as well as at its ends, and Cyrillic letters are lower-cased
  // like Latin ones.
  EXPECT_EQ(
      deltaToSimplifiedText(parse(R"([{"insert": " Hello  "}, {"insert": "WORLD Привет\n"}])")),
      "helloworldпривет");
}

TEST(DeltaTextTest, TrimKeepsBrokenSequencesAsText) {
  // E3 80 are the first two of the three bytes of U+3000 (E3 80 80). Without the third they are no
  // white space character, so only the plain spaces around them go.
  EXPECT_EQ(trimWhiteSpace(" \xE3\x80 "), "\xE3\x80");
  // C2 A0 is a whole U+00A0 and is trimmed on both sides. The x ends the hex escape before it,
  // because it is not a hex digit.
  EXPECT_EQ(trimWhiteSpace("\xC2\xA0x\xC2\xA0"), "x");
  // Continuation bytes without a lead byte are kept, although A0 is also the last byte of U+00A0.
  EXPECT_EQ(trimWhiteSpace("\x80\xA0"), "\x80\xA0");
}

// Leading white space uses up none of the lines, and the result has no trailing blank line. In
// "lines across inserts" the third line is empty, so "One\nTwo" remains and "Four" is left out.
TEST(DeltaTextTest, LeadingLinesKeepTheFirstLinesOfTheTrimmedText) {
  const struct {
    const char* name;
    const char* ops;
    std::string lines;
  } cases[] = {
      {"fewer lines", R"([{"insert": "One\nTwo\n"}])", "One\nTwo"},
      {"more lines", R"([{"insert": "One\nTwo\nThree\nFour\nFive\n"}])", "One\nTwo\nThree"},
      {"lines across inserts", R"([{"insert": "On"}, {"insert": "e\nT", "attributes": {"b": 1}},
          {"insert": {"image": "x.png"}}, {"insert": "wo\n\nFour\n"}])",
       "One\nTwo"},
      {"leading blank lines", R"([{"insert": "\n \n"}, {"insert": "\n\tOne\nTwo\nThree\nFour"}])",
       "One\nTwo\nThree"},
      {"long lines cut by code points", R"([{"insert": "abcdefgh\nабвгдежз\n"}])", "abcde\nабвгд"},
      {"only white space", R"([{"insert": " \n\n\n\n "}])", ""},
      {"empty", "[]", ""},
  };
  for (const auto& c : cases) {
    const std::vector<Json> ops = parse(c.ops);
    // At most three lines of at most five code points: "абвгдежз" is cut to "абвгд", which is ten
    // bytes in UTF-8.
    LeadingLines byInsert(3, 5);
    for (const Json& op : ops) {
      // A null pointer means the operation carries no text and is skipped. A false from add ends
      // the loop, so text() must be complete by then although later inserts were not read.
      if (const std::string* text = deltaInsertedText(op); text && !byInsert.add(*text))
        break;
    }
    EXPECT_EQ(byInsert.text(), c.lines) << c.name;
    // The same text in one piece must give the same lines, so the place of the insert boundaries
    // cannot matter.
    LeadingLines whole(3, 5);
    whole.add(deltaToText(ops));
    EXPECT_EQ(whole.text(), c.lines) << c.name;
  }
}

TEST(DropTextTest, PreviewHoldsAtMostThreeLinesOfALongDrop) {
  DropDoc drop;
  for (int line = 0; line < 5000; ++line)
    drop.body.push_back(Json{{"insert", "Line " + std::to_string(line) + "\n"}});
  EXPECT_EQ(dropPreviewText(drop), "Line 0\nLine 1\nLine 2");
  drop.body = {Json{{"insert", std::string(100'000, 'a') + "\n"}}};
  // The letter a takes one byte, so size() equals the number of code points here and shows the
  // limit of 400 for a line.
  EXPECT_EQ(dropPreviewText(drop).size(), 400u);
  // The type decides how the body is read: in a list the first element holds the settings and the
  // rest are entries. Each entry ends with a blank line, so the three preview lines are "Milk", an
  // empty one and "Tea", and "Jam" no longer fits.
  drop.type = DropType::list;
  drop.body = parse(R"([{"title": true}, {"id": "1", "title": "Milk"}, {"id": "2", "title": "Tea"},
                        {"id": "3", "title": "Jam"}])");
  EXPECT_EQ(dropPreviewText(drop), "Milk\n\nTea");
}

// In the case with trailing spaces the first line is x, 5000 spaces and y. It is cut to x and 399
// spaces, and these stay because further lines follow. The rest of a cut line is skipped up to its
// real line break, so the next preview line is z and not the remaining spaces.
TEST(DropTextTest, PreviewOfAHugeBodyIsThePreviewOfItsFirstLines) {
  const std::string longLine(5000, 'a');
  const std::string shown(400, 'a');
  const struct {
    const char* name;
    DropType type;
    // Where the head does not end in a line break, the first added element continues its last
    // line. In "a long last line" the text "More 0" therefore falls beyond the 400 shown letters.
    std::vector<Json> head;
    std::string preview;
  } cases[] = {
      {"short lines", DropType::text, {Json{{"insert", "One\nTwo\nThree\n"}}}, "One\nTwo\nThree"},
      {"a long line, then one across inserts",
       DropType::text,
       {Json{{"insert", longLine + "\nb "}}, Json{{"insert", "c\nd\n"}}},
       shown + "\nb c\nd"},
      {"a long line ending in spaces, then more lines",
       DropType::text,
       {Json{{"insert", "x" + std::string(5000, ' ')}}, Json{{"insert", "y\nz\n"}}},
       "x" + std::string(399, ' ') + "\nz\nMore 0"},
      {"blank inserts first",
       DropType::text,
       {Json{{"insert", "\n\n"}}, Json{{"insert", {{"image", "x.png"}}}}, Json{{"insert", " \n"}},
        Json{{"insert", "x\n"}}},
       "x\nMore 0\nMore 1"},
      {"a long last line",
       DropType::text,
       {Json{{"insert", "1\n2\n" + longLine}}},
       "1\n2\n" + shown},
      {"list entries",
       DropType::list,
       {Json{{"title", true}}, Json{{"id", "1"}, {"title", "Milk"}},
        Json{{"id", "2"}, {"title", "Tea"}}},
       "Milk\n\nTea"},
  };
  for (const auto& c : cases) {
    DropDoc drop;
    drop.type = c.type;
    drop.body = c.head;
    // The added elements must suit the type, as entries are read by title and operations by
    // insert. They also fill the lines a head leaves free, which is why "More 0" appears in some
    // previews.
    for (int line = 0; line < 10'000; ++line) {
      drop.body.push_back(c.type == DropType::list
                              ? Json{{"id", std::to_string(line)}, {"title", "Item"}}
                              : Json{{"insert", "More " + std::to_string(line) + "\n"}});
    }
    EXPECT_EQ(dropPreviewText(drop), c.preview) << c.name;
    // The same as the lines of the whole text.
    LeadingLines whole(3, 400);
    whole.add(dropToText(drop));
    EXPECT_EQ(whole.text(), c.preview) << c.name;
  }
}

// The plain text of a text drop is trimmed, while a list's table keeps the line break and the
// blank line that end its last entry.
TEST(DropTextTest, ListDropsGiveTheirTableOtherDropsTheirText) {
  DropDoc drop;
  drop.body = parse(R"([{"insert": "Hello\n"}])");
  EXPECT_EQ(dropToText(drop), "Hello");
  drop.type = DropType::list;
  drop.body = parse(R"([{"title": true}, {"id": "1", "title": "Milk"}])");
  EXPECT_EQ(dropToText(drop), "Milk\n\n");
}

// The first element names the fields to show. Flags must be the boolean true, so Bread with the
// string "true" gets the empty box. An entry with nothing to show leaves no trace, not even its
// blank line: of the counts 0, "007", "12a" and -4 only the second is written, as (7). Only the
// first line of a description is indented.
TEST(IndexListTextTableTest, WritesShownFieldsPerEntry) {
  const struct {
    const char* name;
    const char* items;
    const char* text;
  } cases[] = {
      {"empty body", "[]", ""},
      {"settings only", R"([{"check": true}])", ""},
      {"check marks", R"([{"check": true, "title": true}, {"title": "Milk", "check": true},
          {"title": "Bread", "count": 2, "check": "true"}])",
       "☒ Milk\n\n☐ Bread\n\n"},
      {"count, label and date", R"([{"title": true, "count": true, "label": true,
          "date": true}, {"title": "A", "count": 3, "label": "L", "date": "2025-01-02"}])",
       "A (3)\n  L | 2025-01-02\n\n"},
      {"link whatever its setting", R"([{"title": true, "link": false},
          {"link": "https://x.org"}])",
       "<https://x.org>\n\n"},
      {"count zero and hidden title", R"([{"count": true}, {"title": "T", "count": 0},
          {"title": "T", "count": "007"}, {"count": "12a"}, {"count": -4}])",
       "(7)\n\n"},
      {"description keeps its lines", R"([{"title": true, "description": true},
          {"title": "T", "description": "l1\nl2"}])",
       "T\n  l1\nl2\n\n"},
      {"date without label", R"([{"date": true, "label": true}, {"date": "2025-01-02"}])",
       "  2025-01-02\n\n"},
      {"check mark alone", R"([{"check": true}, {}])", "☐ \n\n"},
      {"tolerant reading", R"([5, 7, {"title": 12, "link": "l"}, {"link": null}])", "<l>\n\n"},
      {"values of other kinds", R"([{"title": true, "label": true}, {"title": 12,
          "label": {"a": 1}}])",
       "12\n  {\"a\":1}\n\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(indexListToTextTable(parse(c.items)), c.text) << c.name;
}

// A count of 0 gets its cell here, while the text table leaves it out. The title cell spans two
// columns because the check mark takes the first, the link wraps the title, and a line break in
// the description becomes a br element.
TEST(IndexListHtmlTableTest, WritesEveryShownFieldEscaped) {
  const std::vector<Json> items = parse(R"([
      {"check": true, "title": true, "description": true, "label": true, "date": true,
       "count": true, "link": true},
      {"title": "Tom & \"Jerry\"", "check": true, "count": 0, "label": "<b>",
       "date": "2025-01-02", "link": "javascript:x", "description": "one\ntwo's"}])");
  EXPECT_EQ(indexListToHtmlTable(items),
            "<table>\n"
            " <tr><td style=\"width:20px; vertical-align:top;\">☒</td>"
            "<td colspan=\"2\" style=\"vertical-align:top;\"><a href=\"unsafe:javascript:x\">"
            "<h4 style=\"margin:0;\">Tom &amp; &quot;Jerry&quot;</h4></a></td> </tr>\n"
            " <tr><td style=\"vertical-align:top;\">0</td>"
            "<td style=\"vertical-align:top;\"><b>&lt;b&gt;</b></td>"
            "<td style=\"vertical-align:top; text-align:right;\">2025-01-02</td> </tr>\n"
            " <tr><td colspan=\"3\" style=\"vertical-align:top;\">one<br>two&#039;s</td></tr>\n"
            " <tr><td colspan=\"3\"><hr/></td></tr>\n"
            "</table>\n");
  EXPECT_EQ(indexListToHtmlTable(parse("[]")), "");
  // Settings without entries give no table at all, not an empty one.
  EXPECT_EQ(indexListToHtmlTable(parse(R"([{"check": true}])")), "");
}

// As in the Delta renderers, an entity already in the address is not escaped a second time.
TEST(IndexListHtmlTableTest, LinkHoldingAnEntityIsEscapedOnce) {
  // The "&amp;" in the address stays, the bare & before c becomes "&amp;" and the quotes become
  // "&quot;". Escaping everything would turn the first into "&amp;amp;" and change the address.
  const std::vector<Json> items = parse(R"([{"title": true, "link": true},
      {"title": "T", "link": "https://x.org/?a=1&amp;b=2&c=\"3\""}])");
  EXPECT_EQ(indexListToHtmlTable(items),
            "<table>\n"
            " <tr><td colspan=\"3\" style=\"vertical-align:top;\">"
            "<a href=\"https://x.org/?a=1&amp;b=2&amp;c=&quot;3&quot;\">"
            "<h4 style=\"margin:0;\">T</h4></a></td> </tr>\n"
            " <tr><td colspan=\"3\"><hr/></td></tr>\n"
            "</table>\n");
}

// The row has three columns. A hidden field gives its column to a shown neighbour through colspan,
// so the spans of a written row add up to three; with count and label alone that is 1 + 2.
TEST(IndexListHtmlTableTest, SecondRowFollowsTheShownCombination) {
  // The digit in a name is the colspan of the cell; a name without one spans a single column.
  const char* const count = "<td style=\"vertical-align:top;\">5</td>";
  const char* const count3 = "<td colspan=\"3\" style=\"vertical-align:top;\">5</td>";
  const std::string label = "<td style=\"vertical-align:top;\"><b>L</b></td>";
  const std::string label2 = "<td colspan=\"2\" style=\"vertical-align:top;\"><b>L</b></td>";
  const std::string label3 = "<td colspan=\"3\" style=\"vertical-align:top;\"><b>L</b></td>";
  const std::string date = "<td style=\"vertical-align:top; text-align:right;\">D</td>";
  const std::string date2 =
      "<td colspan=\"2\" style=\"vertical-align:top; text-align:right;\">D</td>";
  const std::string date3 =
      "<td colspan=\"3\" style=\"vertical-align:top; text-align:right;\">D</td>";
  const struct {
    bool count, label, date;
    std::string row;
  } cases[] = {
      {true, true, true, count + label + date},
      {true, true, false, count + label2},
      {true, false, true, count + date2},
      {false, true, true, label2 + date},
      {true, false, false, count3},
      {false, false, true, date3},
      {false, true, false, label3},
      {false, false, false, ""},
  };
  for (const auto& c : cases) {
    const std::vector<Json> items{
        Json{{"count", c.count}, {"label", c.label}, {"date", c.date}},
        Json{{"title", "T"}, {"count", 5}, {"label", "L"}, {"date", "D"}}};
    // The settings do not name the title, yet the HTML table writes it. The text table leaves such
    // a title out.
    const std::string firstRow =
        " <tr><td colspan=\"3\" style=\"vertical-align:top;\"><h4 style=\"margin:0;\">T</h4>"
        "</td> </tr>\n";
    // With no field to show, the second row is left out and not written as an empty one.
    const std::string secondRow = c.row.empty() ? "" : " <tr>" + c.row + " </tr>\n";
    EXPECT_EQ(indexListToHtmlTable(items), "<table>\n" + firstRow + secondRow +
                                               " <tr><td colspan=\"3\"><hr/></td></tr>\n" +
                                               "</table>\n")
        << c.count << c.label << c.date;
  }
}

// The ampersand has to go first, or the & of a freshly written "&lt;" would be escaped again.
// Entities in the input are not recognised, so "&lt;" becomes "&amp;lt;", unlike in a link
// address. A missing text reads as empty.
TEST(EscapeHtmlTest, ReplacesAmpersandFirst) {
  EXPECT_EQ(escapeHtml(std::nullopt), "");
  EXPECT_EQ(escapeHtml("a&b<c>\"d'e &lt;"), "a&amp;b&lt;c&gt;&quot;d&#039;e &amp;lt;");
}

TEST(SanitizeLinkUrlTest, PrefixesSchemesOutsideTheAllowedOnes) {
  const struct {
    const char* url;
    const char* safe;
  } cases[] = {
      {"https://a.b", "https://a.b"},
      {"http://a.b", "http://a.b"},
      {"mailto:x@y", "mailto:x@y"},
      {"sftp://h", "sftp://h"},
      {"#anchor", "#anchor"},
      {"/relative", "/relative"},
      {"data:image/png;base64,AA", "data:image/png;base64,AA"},
      {"  \t https://a.b", "https://a.b"},
      {"javascript:alert(1)", "unsafe:javascript:alert(1)"},
      {"JavaScript:x", "unsafe:JavaScript:x"},
      {"HTTPS://a.b", "unsafe:HTTPS://a.b"},
      {"data:text/html,x", "unsafe:data:text/html,x"},
      {"example.com", "unsafe:example.com"},
      {"", "unsafe:"},
      {"\u00a0\u2028 javascript:x\n  y", "unsafe:javascript:x\ny"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sanitizeLinkUrl(c.url), c.safe) << c.url;
}

// The id keeps its default. The body must be a JSON array, since parse reads it into a vector.
DropDoc drop(std::string title, const char* body, DropType type = DropType::text) {
  DropDoc d;
  d.title = std::move(title);
  d.body = parse(body);
  d.type = type;
  return d;
}

// A newline insert follows each drop, the last one included. With the second argument true, the
// title comes first as a level 2 header, followed by a blank line.
TEST(FlowDeltaTest, EachDropStartsANewParagraph) {
  const std::vector<DropDoc> drops{drop("One", R"([{"insert": "First\n"}])"),
                                   drop("Two", R"([{"insert": "Second\n"}])")};
  EXPECT_EQ(Json(flowToDelta(drops, false)),
            Json::parse(R"([{"insert": "First\n"}, {"insert": "\n"},
                            {"insert": "Second\n"}, {"insert": "\n"}])"));
  // The joined text ends in two line breaks, which deltaToText trims.
  EXPECT_EQ(deltaToText(flowToDelta(drops, false)), "First\n\nSecond");
  EXPECT_EQ(Json(flowToDelta({drops[0]}, true)),
            Json::parse(R"([{"insert": "One"}, {"insert": "\n", "attributes": {"header": 2}},
                            {"insert": "\n"}, {"insert": "First\n"}, {"insert": "\n"}])"));
}

// In a Delta the line attributes sit on the newline insert, so the list state follows the text of
// its line. The label becomes an indented bullet under its entry. An entry with an empty title
// gets no text insert but keeps its line, unchecked because it has no check. The last newline ends
// the drop.
TEST(FlowDeltaTest, ListDropsBecomeListLines) {
  const std::vector<DropDoc> drops{drop("L", R"([{"check": true, "label": true},
                    {"title": "Milk", "check": true, "label": "dairy"}, {"title": ""}])",
                                        DropType::list)};
  EXPECT_EQ(Json(flowToDelta(drops, false)), Json::parse(R"([
      {"insert": "Milk"}, {"insert": "\n", "attributes": {"list": "checked"}},
      {"insert": "dairy"}, {"insert": "\n", "attributes": {"list": "bullet", "indent": 1}},
      {"insert": "\n", "attributes": {"list": "unchecked"}},
      {"insert": "\n"}])"));
}

// The second argument leaves out the heading. For a list the indentation and line break around it
// remain, which gives a line of ten spaces; a text drop has no such frame.
TEST(ReadViewTest, ListDropsShowTheirTableTextDropsTheirHtml) {
  const DropDoc list = drop("A & B", R"([{"title": true}, {"title": "x"}])", DropType::list);
  // Taking the table from its own renderer limits the check to what surrounds it.
  const std::string table = indexListToHtmlTable(list.body);
  const std::string spaces(10, ' ');
  EXPECT_EQ(readViewHtml(list, false),
            spaces + "<h2>A &amp; B</h2>\n" + spaces + table + "\n" + spaces);
  EXPECT_EQ(readViewHtml(list, true), spaces + "\n" + spaces + table + "\n" + spaces);

  const DropDoc text = drop("A & B", R"([{"insert": "Body "}, {"insert": "b",
      "attributes": {"bold": true}}, {"insert": "\n"}])");
  EXPECT_EQ(readViewHtml(text, false), "<h2>A &amp; B</h2><p>Body <strong>b</strong></p>");
  EXPECT_EQ(readViewHtml(text, true), "<p>Body <strong>b</strong></p>");
}

}  // namespace
}  // namespace zorv
