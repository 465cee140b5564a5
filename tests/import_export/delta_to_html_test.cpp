/*
 * Checks the conversion of Delta operations, the insert-and-attributes list of a rich text
 * document, into HTML. The recorded outputs of a reference converter cover the ordinary cases, and
 * the tables after them pin down malformed input, escaping, addresses and list nesting. Almost
 * every test parses or builds a list of operations, calls deltaToHtml and compares the whole
 * string, so a change in attribute order or spacing also fails.
 */
#include "import_export/delta_to_html.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zorv {
namespace {

// The literal must be a JSON array; each element becomes one operation, whether or not it is an
// object, which lets the tests pass in malformed ones.
std::vector<Json> ops(const char* json) {
  return Json::parse(json).get<std::vector<Json>>();
}

// Outputs of the reference converter, set up as the app sets it up.
TEST(DeltaToHtmlTest, MatchesTheReferenceConverter) {
  std::ifstream file(std::string(ZORV_TESTDATA_DIR) + "/delta_to_html.json");
  ASSERT_TRUE(file) << "missing test data";
  const Json cases = Json::parse(file);
  // The exact count makes a shortened or extended data file fail here instead of quietly changing
  // what is covered.
  ASSERT_EQ(cases.size(), 39u);
  for (const Json& c : cases) {
    EXPECT_EQ(deltaToHtml(c["ops"].get<std::vector<Json>>()), c["expected"].get<std::string>())
        << c["name"].get<std::string>();
  }
}

TEST(DeltaToHtmlTest, PageWrapperSurroundsTheFragment) {
  // The second argument asks for the whole page. Without it the result is a bare fragment, and no
  // operations at all give an empty string.
  EXPECT_EQ(deltaToHtml(ops(R"([{"insert": "Hi\n"}])"), true),
            "<!DOCTYPE html><html>\n  <head>\n  <meta charset=\"UTF-8\">\n  "
            "<title>Минимальная страница</title>\n  </head>\n  <body><p>Hi</p></body>\n  </html>");
  EXPECT_EQ(deltaToHtml({}), "");
}

// Malformed operations are skipped or read leniently, never fatal.
TEST(DeltaToHtmlTest, ToleratesMalformedOperations) {
  // Values of the wrong kind are either read loosely or dropped. The text "yes" switches bold on
  // and 0 leaves italic off; header "2" gives h2, 9 is lowered to h6 and -1 gives a plain
  // paragraph. An indent of 2.5 adds no padding, while 99 is held at 90em. A number used as a link
  // becomes text and, having no allowed scheme, gets the unsafe: prefix.
  const struct {
    const char* name;
    const char* ops;
    const char* html;
  } cases[] = {
      {"not objects", R"([1, "text", null, [], {"insert": "a\n"}])", "<p>a</p>"},
      {"non-text inserts", R"([{"insert": 5}, {"insert": true}, {"insert": null},
          {"insert": ""}, {"insert": {}}, {"insert": []}, {"insert": "a\n"}])",
       "<p>a</p>"},
      {"attributes not an object", R"([{"insert": "a", "attributes": [1]},
          {"insert": "\n", "attributes": "bold"}])",
       "<p>a</p>"},
      {"wrong value kinds", R"([{"insert": "a", "attributes": {"bold": "yes", "italic": 0,
          "link": 7, "target": 5, "rel": {}, "color": {"r": 1}, "script": 1}},
          {"insert": "\n"}])",
       R"(<p><a href="unsafe:7" target="_blank"><strong>a</strong></a></p>)"},
      {"header and indent numbers", R"([{"insert": "a"}, {"insert": "\n", "attributes":
          {"header": "2"}}, {"insert": "b"}, {"insert": "\n", "attributes": {"header": 9}},
          {"insert": "c"}, {"insert": "\n", "attributes": {"header": -1, "indent": 2.5}},
          {"insert": "d"}, {"insert": "\n", "attributes": {"indent": 99}}])",
       R"(<h2>a</h2><h6>b</h6><p>c</p><p style="padding-left:90em">d</p>)"},
      {"unknown list kind", R"([{"insert": "a"}, {"insert": "\n", "attributes":
          {"list": "star"}}])",
       "<p>a</p>"},
      {"formula of another kind", R"([{"insert": {"formula": 42}}, {"insert": "\n"}])",
       "<p><span>42</span></p>"},
      {"image without source", R"([{"insert": {"image": null}}, {"insert": "\n"}])",
       R"(<p><img src="unsafe:null"/></p>)"},
      {"code block language kinds", R"([{"insert": "a"}, {"insert": "\n", "attributes":
          {"code-block": 1}}, {"insert": "b"}, {"insert": "\n", "attributes":
          {"code-block": "x\"y"}}])",
       "<pre>a\nb</pre>"},
  };
  // The case name is printed on a mismatch, since the HTML alone does not tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(deltaToHtml(ops(c.ops)), c.html) << c.name;
}

// Nothing from a document can open a tag or an attribute, and only the allowed schemes link.
TEST(DeltaToHtmlTest, DocumentValuesCannotInjectMarkup) {
  // Addresses and style values are treated differently. A refused address stays in the output
  // behind unsafe:, with its quotes and angle brackets escaped, whereas a style value with a
  // forbidden character is dropped together with its attribute, leaving plain text. Leading blanks
  // and line feeds are removed before the scheme is looked at, so they cannot hide data:text/html.
  // The scheme comparison is case-sensitive, which is why HTTP: is refused.
  const struct {
    const char* name;
    const char* ops;
    const char* html;
  } cases[] = {
      {"image source", R"([{"insert": {"image": "javascript:x\" onerror=\"y"}}])",
       R"(<p><img src="unsafe:javascript:x&quot; onerror=&quot;y"/></p>)"},
      {"video source", R"([{"insert": {"video": " \n data:text/html,<b>"}}])",
       R"(<iframe frameborder="0" allowfullscreen="true" src="unsafe:data:text/html,&lt;b&gt;"></iframe>)"},
      {"scheme case and leading lines", R"([{"insert": "a", "attributes":
          {"link": " \n HTTP://x"}}, {"insert": "\n"}])",
       R"(<p><a href="unsafe:HTTP://x" target="_blank">a</a></p>)"},
      {"allowed schemes and relative", R"([{"insert": "a", "attributes": {"link": "tel:1"}},
          {"insert": "b", "attributes": {"link": "/p"}}, {"insert": "c", "attributes":
          {"link": "data:image/png;base64,AA"}}, {"insert": "\n"}])",
       R"(<p><a href="tel:1" target="_blank">a</a><a href="/p" target="_blank">b</a>)"
       R"(<a href="data:image/png;base64,AA" target="_blank">c</a></p>)"},
      {"style values", R"([{"insert": "a", "attributes": {"font": "x\"><script>",
          "size": "\"><b>", "width": "1\"", "background": "rgb(1,2,3)\"", "target": "_x\""}},
          {"insert": "\n"}])",
       "<p>a</p>"},
      {"formula and text", R"([{"insert": {"formula": "<script>"}}, {"insert": "</p>\n"}])",
       "<p><span>&lt;script&gt;</span>&lt;&#x2F;p&gt;</p>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deltaToHtml(ops(c.ops)), c.html) << c.name;
}

// A line feed ends a line only in text; inside a quoted attribute it stays a line feed.
TEST(DeltaToHtmlTest, LineFeedsInAttributeValuesStayOutOfTheMarkup) {
  // In the raw strings \n is a JSON escape that turns into a line feed on parsing, so the expected
  // strings are ordinary literals holding a real line feed. The formula row shows the contrast:
  // its content is text, where the same character becomes a br tag.
  const struct {
    const char* name;
    const char* ops;
    const char* html;
  } cases[] = {
      {"font", R"([{"insert": "a", "attributes": {"font": "Fira\nSans"}}, {"insert": "\n"}])",
       "<p><span style=\"font-family:Fira\nSans\">a</span></p>"},
      {"link and rel", R"([{"insert": "a", "attributes": {"link": "https://x.org/a\nb",
          "rel": "no\nfollow"}}, {"insert": "\n"}])",
       "<p><a href=\"https://x.org/a\nb\" target=\"_blank\" rel=\"no\nfollow\">a</a></p>"},
      {"image", R"([{"insert": {"image": "https://x.org/a\nb.png"}}, {"insert": "\n"}])",
       "<p><img src=\"https://x.org/a\nb.png\"/></p>"},
      {"linked image", R"([{"insert": {"image": "/i.png"}, "attributes":
          {"link": "/a\nb"}}, {"insert": "\n"}])",
       "<p><a href=\"/a\nb\" target=\"_blank\"><img src=\"/i.png\"/></a></p>"},
      {"formula text still breaks", R"([{"insert": {"formula": "a\nb"}}, {"insert": "\n"}])",
       "<p><span>a<br/>b</span></p>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deltaToHtml(ops(c.ops)), c.html) << c.name;
}

// Entities already in an address are read as the characters they stand for, so each is
// written once; the reference converter decodes before it encodes.
TEST(DeltaToHtmlTest, EntitiesInAddressesAreEscapedOnce) {
  // Take &amp;amp; as an example: one decoding pass gives &amp; and encoding the ampersand gives
  // &amp;amp; again. A second pass would lose a level. Entities outside the decoded set, such as
  // &#x2F;, keep their characters and only have the ampersand escaped. Decoding also comes before
  // the scheme check, and javascript(1) is then refused for lacking an allowed scheme.
  const struct {
    const char* address;
    const char* href;
  } cases[] = {
      {"https://x.org/?a=1&amp;b=2", "https://x.org/?a=1&amp;b=2"},
      {"https://x.org/?a=1&b=2", "https://x.org/?a=1&amp;b=2"},
      {"/p?q=&lt;&gt;&quot;&#x27;&#40;&#41;", "/p?q=&lt;&gt;&quot;&#x27;&#40;&#41;"},
      {"/p?q=<>\"'()", "/p?q=&lt;&gt;&quot;&#x27;&#40;&#41;"},
      // One decoding pass, like the reference: what it leaves stays text.
      {"/p?q=&amp;amp;", "/p?q=&amp;amp;"},
      {"/p?q=&#x2F;&nbsp;", "/p?q=&amp;#x2F;&amp;nbsp;"},
      {"javascript&#40;1&#41;", "unsafe:javascript&#40;1&#41;"},
  };
  for (const auto& c : cases) {
    // Json::array keeps the outer braces an array, while the inner pairs turn into an object, so
    // this is a list of one operation. It has no closing line feed, and the text still comes out
    // as a paragraph.
    const Json link = Json::array({{{"insert", "a"}, {"attributes", {{"link", c.address}}}}});
    EXPECT_EQ(deltaToHtml(link.get<std::vector<Json>>()),
              std::string("<p><a href=\"") + c.href + "\" target=\"_blank\">a</a></p>")
        << c.address;
    // The same address goes through the image path, which has to escape it exactly as the link
    // path does.
    const Json image = Json::array({{{"insert", {{"image", c.address}}}}});
    EXPECT_EQ(deltaToHtml(image.get<std::vector<Json>>()),
              std::string("<p><img src=\"") + c.href + "\"/></p>")
        << c.address;
  }
}

// Here b at indent 3 goes under a, and so does c at 2, because a is the nearest shallower item for
// both. Then d goes under c and e under d, and f at 1 returns to the level of b and c. The
// unchecked item joins the ordered list already open there, carrying its own marker style.
TEST(DeltaToHtmlTest, NestsListsByIndentWithJumpsAndDeepLevels) {
  // An item deeper than its predecessor by more than one goes under the nearest shallower item;
  // levels past nine still nest in order.
  EXPECT_EQ(deltaToHtml(ops(R"([
      {"insert": "a"}, {"insert": "\n", "attributes": {"list": "ordered"}},
      {"insert": "b"}, {"insert": "\n", "attributes": {"list": "ordered", "indent": 3}},
      {"insert": "c"}, {"insert": "\n", "attributes": {"list": "ordered", "indent": 2}},
      {"insert": "d"}, {"insert": "\n", "attributes": {"list": "bullet", "indent": 9}},
      {"insert": "e"}, {"insert": "\n", "attributes": {"list": "bullet", "indent": 10}},
      {"insert": "f"}, {"insert": "\n", "attributes": {"list": "unchecked", "indent": 1}}])")),
            "<ol><li>a<ol><li>b</li><li>c<ul><li>d<ul><li>e</li></ul></li></ul></li>"
            R"(<li style="list-style-type:'☐';padding-left: 0.5em;" data-checked="false">f</li>)"
            "</ol></li></ol>");
}

// Each list goes under the last item of the nearest earlier list with a smaller indent, deeper
// lists first; lists without such a list stay where they are.
TEST(DeltaToHtmlTest, NestsListsOfChangingIndents) {
  // One list line takes two operations, because the list kind and indent are attributes of the
  // line feed that ends the line and not of its text.
  const auto item = [](const char* text, const char* kind, int indent) {
    return Json::array({{{"insert", text}},
                        {{"insert", "\n"}, {"attributes", {{"list", kind}, {"indent", indent}}}}});
  };
  // In the second case the lists at indent 2 are placed first: b goes under a, and d under c. Then
  // c and e go under a, behind b, which gives b, c and e as siblings. In the mixed case c joins
  // the bullet list that b opened although it is ordered, but at the top level the bullet d starts
  // a list of its own.
  const struct {
    const char* name;
    std::vector<Json> lines;
    const char* html;
  } cases[] = {
      {"alternating",
       {item("a", "bullet", 0), item("b", "bullet", 1), item("c", "bullet", 0),
        item("d", "bullet", 1)},
       "<ul><li>a<ul><li>b</li></ul></li><li>c<ul><li>d</li></ul></li></ul>"},
      {"deeper lists placed before shallower ones",
       {item("a", "bullet", 0), item("b", "bullet", 2), item("c", "bullet", 1),
        item("d", "bullet", 2), item("e", "bullet", 1)},
       "<ul><li>a<ul><li>b</li><li>c<ul><li>d</li></ul></li><li>e</li></ul></li></ul>"},
      {"no shallower list before",
       {item("a", "bullet", 2), item("b", "bullet", 1), item("c", "bullet", 0),
        item("d", "bullet", 1)},
       "<ul><li>a</li><li>b</li><li>c<ul><li>d</li></ul></li></ul>"},
      {"kinds mixed",
       {item("a", "ordered", 0), item("b", "bullet", 1), item("c", "ordered", 1),
        item("d", "bullet", 0)},
       "<ol><li>a<ul><li>b</li><li>c</li></ul></li></ol><ul><li>d</li></ul>"},
      {"a paragraph ends the section",
       {item("a", "bullet", 0), Json::array({{{"insert", "x\n"}}}), item("b", "bullet", 1)},
       "<ul><li>a</li></ul><p>x</p><ul><li>b</li></ul>"},
  };
  for (const auto& c : cases) {
    // Every line is itself an array of operations, so the arrays are joined into one flat document
    // before conversion. Inside the loop this vector hides the ops function.
    std::vector<Json> ops;
    for (const Json& line : c.lines)
      ops.insert(ops.end(), line.begin(), line.end());
    EXPECT_EQ(deltaToHtml(ops), c.html) << c.name;
  }
}

}  // namespace
}  // namespace zorv
