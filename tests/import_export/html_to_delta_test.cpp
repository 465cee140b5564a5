/*
 * Checks that clipboard HTML turns into the expected Delta, and that the HTML written for a copy
 * reads back as the document it came from. Table rows pass HTML through converted() and compare
 * the dumped JSON text with an expected Delta put through normalized(), so both sides have one
 * form. The round-trip tests render a normalised document with clipboardHtml() and expect
 * converted() to return it. Documents from the data file are filtered first, and their expected
 * side loses the marks that HTML cannot carry. The last test covers size, depth and broken
 * encoding.
 */
#include "import_export/html_to_delta.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "documents/delta_format.h"
#include "import_export/delta_to_html.h"

namespace zorv {
namespace {

// Gives the document as JSON text, or "none" when the converter refuses the input. A dumped list
// of operations starts with a bracket, so a refusal cannot be mistaken for a document.
std::string converted(std::string_view html) {
  const std::optional<DeltaDocument> document = htmlToDelta(html);
  return document ? document->toJson().dump() : "none";
}

// Parsing and dumping removes the line breaks and indentation of the raw literals, which would
// otherwise break a comparison of strings.
std::string normalized(const char* delta) {
  return normalizeDelta(Json::parse(delta)).dump();
}

// HTML as browsers and word processors put it on the clipboard.
TEST(HtmlToDeltaTest, ReadsClipboardFragments) {
  // Several rows pin a choice between two readings. A b element styled font-weight:normal is not
  // bold, while a span of weight 700 is. A padding of 6em is indent 2, so 3em make a level. White
  // space collapses to one space in running text, but a pre element keeps both spaces of "return
  // 1".
  const struct {
    const char* name;
    // A std::string, since the UTF-16 row holds zero bytes and passes its length; a plain
    // character pointer would end at the first of them. There the mark FF FE selects little-endian
    // units, so 01 04 is U+0401, Ё.
    std::string html;
    // Line attributes sit on the line feed that ends a line, not on its text: a level 3 heading
    // gives its text and then "\n" with header 3. Plain line feeds stay joined to the text around
    // them.
    const char* delta;
  } cases[] = {
      {"Chromium: meta, inline styles, collapsed white space",
       "<meta charset='utf-8'><span style=\"color: rgb(0, 0, 0); font-weight: 700;\">Bold</span>"
       "<span>\n   and   plain </span>",
       R"([{"insert":"Bold","attributes":{"bold":true}},{"insert":" and plain\n"}])"},
      {"Firefox: page with fragment comments, heading and paragraph",
       "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
       "<title>Page</title></head><body>\n<!--StartFragment--><h2>Title <i>it</i></h2>\n"
       "<p>Some <b>bold</b> and <em>em</em> text</p><!--EndFragment-->\n</body></html>",
       R"([{"insert":"Title "},{"insert":"it","attributes":{"italic":true}},
           {"insert":"\n","attributes":{"header":2}},{"insert":"Some "},
           {"insert":"bold","attributes":{"bold":true}},{"insert":" and "},
           {"insert":"em","attributes":{"italic":true}},{"insert":" text\n"}])"},
      {"Google Docs: bold wrapper that is not bold, styled spans",
       "<meta charset=\"utf-8\"><b style=\"font-weight:normal;\" id=\"docs-internal-guid-1\">"
       "<p dir=\"ltr\" style=\"text-align: center;\"><span style=\"font-weight:700\">B</span>"
       "<span style=\"font-style:italic\">I</span><span style=\"text-decoration:underline\">U"
       "</span><span style=\"text-decoration:line-through\">S</span></p></b>",
       R"([{"insert":"B","attributes":{"bold":true}},{"insert":"I","attributes":{"italic":true}},
           {"insert":"U","attributes":{"underline":true}},{"insert":"S","attributes":{"strike":true}},
           {"insert":"\n","attributes":{"align":"center"}}])"},
      {"nested lists of both kinds",
       "<ul><li>a<ul><li>a.1<ol><li>one</li><li>two</li></ol></li></ul></li><li>b</li></ul>",
       R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},
           {"insert":"a.1"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}},
           {"insert":"one"},{"insert":"\n","attributes":{"indent":2,"list":"ordered"}},
           {"insert":"two"},{"insert":"\n","attributes":{"indent":2,"list":"ordered"}},
           {"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
      {"check lists: data-checked items and task-list check boxes",
       "<ul><li data-checked=\"true\">done</li><li data-checked=\"false\">todo</li></ul>"
       "<ul class=\"contains-task-list\"><li><input type=\"checkbox\" checked disabled> x</li>"
       "<li><input type=\"checkbox\"> y</li></ul>",
       R"([{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},
           {"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},
           {"insert":"x"},{"insert":"\n","attributes":{"list":"checked"}},
           {"insert":"y"},{"insert":"\n","attributes":{"list":"unchecked"}}])"},
      {"bold inside a link, line breaks, non-breaking spaces",
       "<p><a href=\"https://example.org/a?b=1&amp;c=2\">see <b>this</b></a><br>next&nbsp;&nbsp;"
       "line<br><br>after</p>",
       R"([{"insert":"see ","attributes":{"link":"https://example.org/a?b=1&c=2"}},
           {"insert":"this","attributes":{"bold":true,"link":"https://example.org/a?b=1&c=2"}},
           {"insert":"\nnext  line\n\nafter\n"}])"},
      {"unsafe and empty links keep only their text",
       "<a href=\"javascript:alert(1)\">js</a> <a href=\" jAvAscript:x\">js2</a> "
       "<a href=\"\">empty</a> <a name=\"x\">anchor</a> <a href=\"mailto:a@b.c\">mail</a>",
       R"([{"insert":"js js2 empty anchor "},{"insert":"mail","attributes":{"link":"mailto:a@b.c"}},
           {"insert":"\n"}])"},
      {"quote and code block keep their text as written",
       "<blockquote><p>q1</p><p>q2</p></blockquote><pre data-language=\"python\">"
       "<code>def f():\n    return  1</code></pre><p>x <code>c</code></p>",
       R"([{"insert":"q1"},{"insert":"\n","attributes":{"blockquote":true}},
           {"insert":"q2"},{"insert":"\n","attributes":{"blockquote":true}},
           {"insert":"def f():"},{"insert":"\n","attributes":{"code-block":"python"}},
           {"insert":"    return  1"},{"insert":"\n","attributes":{"code-block":"python"}},
           {"insert":"x "},{"insert":"c","attributes":{"code":true}},{"insert":"\n"}])"},
      {"Cyrillic in headings and marks", "<h3>Заголовок</h3><p>Привет, <u>мир</u>!</p>",
       R"([{"insert":"Заголовок"},{"insert":"\n","attributes":{"header":3}},
           {"insert":"Привет, "},{"insert":"мир","attributes":{"underline":true}},
           {"insert":"!\n"}])"},
      {"scripts, styles, images, media and unknown tags",
       "<style>p{color:red}</style><script>alert('x')</script><p>a<img src=x onerror=y alt=pic>"
       "<svg><text>vector</text></svg><custom-tag>b</custom-tag><noscript>n</noscript>"
       "<iframe src=\"https://x\">f</iframe><span style=\"display:none\">hidden</span>c</p>",
       R"([{"insert":"abc\n"}])"},
      {"invalid markup: unclosed, misnested and stray tags",
       "<p>one <b>two <i>three</p><p>four</b> five</i></li></ul><div>six",
       R"([{"insert":"one "},{"insert":"two ","attributes":{"bold":true}},
           {"insert":"three","attributes":{"bold":true,"italic":true}},
           {"insert":"\nfour five\nsix\n"}])"},
      {"table rows are lines, cells apart by tabs",
       "<table><tbody>\n<tr><th>k</th><th>v</th></tr>\n<tr><td>a</td><td>1</td></tr></tbody>"
       "</table>",
       R"([{"insert":"k\tv\na\t1\n"}])"},
      {"Word: table cells holding paragraphs",
       "<table class=MsoTableGrid><tr><td><p class=MsoNormal>k</p></td><td><p class=MsoNormal>"
       "<b>v</b></p></td></tr></table><p>after</p>",
       R"([{"insert":"k\t"},{"insert":"v","attributes":{"bold":true}},{"insert":"\nafter\n"}])"},
      {"Word: list marker spans and namespaced tags",
       "<p class=MsoListParagraph style='mso-list:l0 level1 lfo1'><span style='mso-list:Ignore'>"
       "·<span>&nbsp;&nbsp;</span></span>Item<o:p></o:p></p>",
       R"([{"insert":"Item\n"}])"},
      {"indents and alignment as the renderer and Quill write them",
       "<p style=\"padding-left:6em\">two</p><p class=\"ql-indent-1\">one</p>"
       "<p align=\"right\">right</p>",
       R"([{"insert":"two"},{"insert":"\n","attributes":{"indent":2}},
           {"insert":"one"},{"insert":"\n","attributes":{"indent":1}},
           {"insert":"right"},{"insert":"\n","attributes":{"align":"right"}}])"},
      {"nothing readable", "<img src=x><script>x</script>", R"([{"insert":"\n"}])"},
      {"UTF-16 with a byte order mark", std::string("\xFF\xFE<\0b\0>\0\x01\x04<\0/\0b\0>\0", 16),
       R"([{"insert":"Ё","attributes":{"bold":true}},{"insert":"\n"}])"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(converted(c.html), normalized(c.delta)) << c.name;
}

// Attributes the HTML renderer writes and the editor shows.
bool onlyShownAttributes(const Json& ops) {
  for (const Json& op : ops) {
    // Embeds have an object as their insert. Letting one through would also make
    // withoutLineFeedMarks throw, as it asks for a reference to a string.
    if (!op.contains("insert") || !op["insert"].is_string())
      return false;
    const Json attributes = canonicalAttributes(op.value("attributes", Json()));
    if (attributes.is_null())
      continue;
    const NewlineAttributes split = splitNewlineAttributes(attributes);
    // What is not an inline mark may stand on a lone line feed and nowhere else: "a\n" with header
    // 1 is refused, while "a" followed by "\n" with header 1 goes on to the key check.
    if (!splitInlineAttributes(attributes).rest.is_null() && op["insert"] != "\n")
      return false;
    if (split.line.is_null())
      continue;
    // An allow list, so a document with a line attribute not named here stays out of the round
    // trip.
    for (auto it = split.line.begin(); it != split.line.end(); ++it) {
      const std::string& key = it.key();
      if (key != "header" && key != "list" && key != "indent" && key != "blockquote" &&
          key != "code-block" && key != "align")
        return false;
    }
  }
  return true;
}

// Inline marks on a line feed, which no HTML writes.
Json withoutLineFeedMarks(const Json& delta) {
  // Cuts each insert at its line feeds and rebuilds it, so that marks stay on the text and a feed
  // keeps its line attributes alone. Bold "a\nb" becomes bold "a", a "\n" without bold, and bold
  // "b".
  DeltaBuilder builder;
  for (const Json& op : delta) {
    const Json attributes = op.value("attributes", Json());
    const Json line = splitNewlineAttributes(attributes).line;
    std::string_view text = op["insert"].get_ref<const std::string&>();
    // The handled part is dropped at the end of each round, so find starts again at the front and
    // the loop ends once no feed remains. Text after the last feed is added behind the loop.
    for (std::size_t feed = text.find('\n'); feed != std::string_view::npos;
         feed = text.find('\n')) {
      builder.insertText(text.substr(0, feed), attributes);
      builder.insertText("\n", line);
      text.remove_prefix(feed + 1);
    }
    builder.insertText(text, attributes);
  }
  return std::move(builder).finish().toJson();
}

// The renderer writes these documents the same as others: marks inside code blocks and the
// alignment of check-list items are not written, entities in text are written as the characters
// they stand for, unsafe links are marked unsafe (and not taken back).
const char* const kLossyCases[] = {"code_blocks_split_by_paragraph_inline_marks_ignored",
                                   "list_item_block_styles", "no_double_encoding_of_entities",
                                   "link_unsafe_schemes"};

// Only the expected side goes through withoutLineFeedMarks, so a converter that put inline marks
// on line feeds would fail here.
TEST(HtmlToDeltaTest, ReadsBackWhatACopyWritesForEveryShownDocument) {
  std::ifstream file(std::string(ZORV_TESTDATA_DIR) + "/delta_to_html.json");
  ASSERT_TRUE(file) << "missing test data";
  const Json cases = Json::parse(file);
  int compared = 0;
  for (const Json& c : cases) {
    const std::string name = c["name"].get<std::string>();
    // The list holds C strings but name is a std::string, so find compares characters and not
    // addresses.
    if (std::find(std::begin(kLossyCases), std::end(kLossyCases), name) != std::end(kLossyCases))
      continue;
    const Json document = normalizeDelta(c["ops"]);
    if (!onlyShownAttributes(document))
      continue;
    ++compared;
    const std::string html = clipboardHtml(document.get<std::vector<Json>>());
    EXPECT_EQ(converted(html), withoutLineFeedMarks(document).dump()) << name << "\n" << html;
  }
  // Keeps the test from passing on nothing: if a change to the filter or the data skipped nearly
  // all documents, the loop alone would still succeed.
  EXPECT_GE(compared, 20);
}

// Hand-made documents of what the shared cases lack.
TEST(HtmlToDeltaTest, ReadsBackWhatACopyWritesForHandMadeDocuments) {
  const char* documents[] = {
      R"J([{"insert":"  lead and trail  \tx "},{"insert":"\n","attributes":{"indent":2}},
          {"insert":"b","attributes":{"bold":true,"italic":true,"link":"https://x.org/?a=(1)"}},
          {"insert":" "},{"insert":"c","attributes":{"code":true}},{"insert":"\u00a0\n"}])J",
      R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"unchecked"}},
          {"insert":"b"},{"insert":"\n","attributes":{"indent":1,"list":"checked"}},
          {"insert":"c"},{"insert":"\n","attributes":{"indent":2,"list":"ordered"}},
          {"insert":"q"},{"insert":"\n","attributes":{"align":"right","blockquote":true}},
          {"insert":"h"},{"insert":"\n","attributes":{"align":"center","header":3}}])",
  };
  for (const char* document : documents) {
    // The line feeds in these documents carry no inline marks, so the normalised document must
    // come back exactly, without withoutLineFeedMarks.
    const Json ops = normalizeDelta(Json::parse(document));
    EXPECT_EQ(converted(clipboardHtml(ops.get<std::vector<Json>>())), ops.dump());
  }
}

TEST(HtmlToDeltaTest, HugeAndDeepInputIsBounded) {
  // One byte above the limit refuses the input as a whole; it is not cut short.
  EXPECT_EQ(converted(std::string(kMaxHtmlToDeltaBytes + 1, 'a')), "none");
  std::string deep = "before";
  for (int i = 0; i < 100000; ++i)
    deep += "<div><b>";
  deep += "x";
  const std::optional<DeltaDocument> document = htmlToDelta(deep);
  // Fatal, because the optional is dereferenced next. Deep nesting, unlike too many bytes, is no
  // reason to refuse the input.
  ASSERT_TRUE(document);
  // The parser stops at its depth limit; what came before stays.
  EXPECT_EQ(document->ops().front().text, "before\n");
  // After the byte order mark, 3C D8 is the unit D83C, a high surrogate with no low half behind
  // it, so no character can be decoded.
  EXPECT_EQ(converted("\xFF\xFE<\xD8"), "none") << "broken UTF-16";
}

}  // namespace
}  // namespace zorv
