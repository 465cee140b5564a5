#include "import_export/delta_to_html.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zorv {
namespace {

std::vector<Json> ops(const char* json) {
  return Json::parse(json).get<std::vector<Json>>();
}

// Outputs of the reference converter, set up as the app sets it up.
TEST(DeltaToHtmlTest, MatchesTheReferenceConverter) {
  std::ifstream file(std::string(ZORV_TESTDATA_DIR) + "/delta_to_html.json");
  ASSERT_TRUE(file) << "missing test data";
  const Json cases = Json::parse(file);
  ASSERT_EQ(cases.size(), 39u);
  for (const Json& c : cases) {
    EXPECT_EQ(deltaToHtml(c["ops"].get<std::vector<Json>>()), c["expected"].get<std::string>())
        << c["name"].get<std::string>();
  }
}

TEST(DeltaToHtmlTest, PageWrapperSurroundsTheFragment) {
  EXPECT_EQ(deltaToHtml(ops(R"([{"insert": "Hi\n"}])"), true),
            "<!DOCTYPE html><html>\n  <head>\n  <meta charset=\"UTF-8\">\n  "
            "<title>Минимальная страница</title>\n  </head>\n  <body><p>Hi</p></body>\n  </html>");
  EXPECT_EQ(deltaToHtml({}), "");
}

// Malformed operations are skipped or read leniently, never fatal.
TEST(DeltaToHtmlTest, ToleratesMalformedOperations) {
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
  for (const auto& c : cases)
    EXPECT_EQ(deltaToHtml(ops(c.ops)), c.html) << c.name;
}

// Nothing from a document can open a tag or an attribute, and only the allowed schemes link.
TEST(DeltaToHtmlTest, DocumentValuesCannotInjectMarkup) {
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

}  // namespace
}  // namespace zorv
