/*
 * Checks the Markdown written for Delta documents and for whole drops, both as exact text and by
 * what a CommonMark parser makes of it. ops() turns a JSON literal into operations,
 * deltaToMarkdown() or buildMarkdownString() writes the Markdown, and commonMarkHtml() runs the
 * external cmark program on it and returns compact HTML. Where the exact escaping does not matter,
 * the HTML alone is compared, with htmlText() building the expected side. Malformed operations and
 * the headings around exported drops are compared as Markdown text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "import_export/delta_to_markdown.h"
#include "import_export/markdown_builder.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

std::vector<Json> ops(const char* json) {
  return Json::parse(json).get<std::vector<Json>>();
}

// HTML of the Markdown from the CommonMark reference renderer, without the line feeds it puts
// around tags; those inside code blocks stay.
std::string commonMarkHtml(const std::string& markdown) {
  // Reports and returns, since the fatal ASSERT macros need a function that returns void. The
  // empty string then fails the caller's comparison as well.
  if (!std::filesystem::exists(ZORV_CMARK)) {
    ADD_FAILURE() << "cmark not found; scripts/setup-deps.sh installs it";
    return "";
  }
  const testing::TempDir dir;
  const std::filesystem::path input = dir / "in.md";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before cmark opens it. Binary mode keeps the line feeds as they are.
  std::ofstream(input, std::ios::binary) << markdown;
  const std::string command = std::string(ZORV_CMARK) + " '" + input.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  std::string html;
  char buffer[4096];
  while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
    html.append(buffer, read);
  // Waits for cmark and checks its exit status, so a failed run is reported even if some HTML came
  // out.
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::string compact;
  bool inCode = false;
  // Drops line feeds outside pre elements. The flag is cleared at the start of the closing tag, so
  // the feed behind that tag goes while those in the code stay. Two paragraphs on two lines come
  // out as one line.
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html.compare(i, 4, "<pre") == 0)
      inCode = true;
    if (html.compare(i, 6, "</pre>") == 0)
      inCode = false;
    if (html[i] != '\n' || inCode)
      compact += html[i];
  }
  return compact;
}

// Escapes the same four characters as cmark does in text. It makes one pass over the input, so an
// ampersand it has written is not escaped again, but one already in the text is: &copy; becomes
// &amp;copy;.
std::string htmlText(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The exact Markdown is compared first and then its parsed form, since Markdown can look right and
// still parse differently.
TEST(DeltaToMarkdownTest, CommonMarkReadsBackTheStructure) {
  const struct {
    const char* name;
    // In the nested list, indent 3 follows indent 1 and then comes indent 2. Both land on the same
    // level, one below "two", because an item cannot skip a level in Markdown.
    const char* ops;
    // Asterisks cannot close behind a space, so the space of "bold " moves outside the mark.
    // Italic switches to underscores where it would touch the asterisks of bold. The fence around
    // a line of three backticks has four, as one of three would end there. Empty headings and runs
    // of empty lines write nothing.
    const char* markdown;
    // Tildes and task boxes are not part of CommonMark, so they stay literal text in the HTML. In
    // x(y)z the bold is dropped: asterisks between a letter and a bracket cannot open emphasis.
    const char* html;
  } cases[] = {
      {"headings and paragraphs",
       R"([{"insert": "Title"}, {"insert": "\n", "attributes": {"header": 1}},
           {"insert": "Line one\nLine two\n\n\n"}, {"insert": "Sub "},
           {"insert": "bold", "attributes": {"bold": true}},
           {"insert": "\n", "attributes": {"header": 3}}, {"insert": "\n", "attributes":
           {"header": 2}}])",
       "# Title\n\nLine one\n\nLine two\n\n### Sub **bold**\n",
       "<h1>Title</h1><p>Line one</p><p>Line two</p><h3>Sub <strong>bold</strong></h3>"},
      {"marks with spaces at their edges",
       R"([{"insert": "bold ", "attributes": {"bold": true}}, {"insert": "and"},
           {"insert": " italic", "attributes": {"italic": true}}, {"insert": ", "},
           {"insert": "gone", "attributes": {"strike": true}}, {"insert": " "},
           {"insert": "a`b", "attributes": {"code": true}}, {"insert": " "},
           {"insert": "under", "attributes": {"underline": true, "script": "sub"}},
           {"insert": "\n"}])",
       "**bold** and *italic*, ~~gone~~ ``a`b`` under\n",
       "<p><strong>bold</strong> and <em>italic</em>, ~~gone~~ <code>a`b</code> under</p>"},
      {"touching and crossing marks",
       R"([{"insert": "a", "attributes": {"bold": true}},
           {"insert": "b", "attributes": {"bold": true, "italic": true}},
           {"insert": "c", "attributes": {"italic": true}}, {"insert": " "},
           {"insert": "d", "attributes": {"italic": true}},
           {"insert": "e", "attributes": {"bold": true}}, {"insert": " f"},
           {"insert": "g", "attributes": {"italic": true}}, {"insert": "\n"}])",
       "**a*b***_c d_**e** f*g*\n",
       "<p><strong>a<em>b</em></strong><em>c d</em><strong>e</strong> f<em>g</em></p>"},
      {"emphasis CommonMark cannot place is left out",
       R"j([{"insert": "x"}, {"insert": "(y)", "attributes": {"bold": true}}, {"insert": "z "},
           {"insert": "a", "attributes": {"code": true, "italic": true}},
           {"insert": "b", "attributes": {"code": true}}, {"insert": "\n"}])j",
       "x(y)z `ab`\n", "<p>x(y)z <code>ab</code></p>"},
      {"links",
       R"j([{"insert": "see ", "attributes": {"link": "https://x.org/a_(b)?c=1&amp;d"}},
           {"insert": "this", "attributes": {"link": "https://x.org/a_(b)?c=1&amp;d",
            "bold": true}},
           {"insert": " and "},
           {"insert": "that", "attributes": {"link": "javascript:alert(1)"}}, {"insert": " "},
           {"insert": "space", "attributes": {"link": "https://x.org/a b"}}, {"insert": "\n"}])j",
       "[see **this**](https://x.org/a_\\(b\\)?c=1&amp;d) and "
       "[that](unsafe:javascript:alert\\(1\\)) [space](<https://x.org/a b>)\n",
       "<p><a href=\"https://x.org/a_(b)?c=1&amp;d\">see <strong>this</strong></a> and "
       "<a href=\"unsafe:javascript:alert(1)\">that</a> "
       "<a href=\"https://x.org/a%20b\">space</a></p>"},
      {"nested lists and task items",
       R"([{"insert": "a"}, {"insert": "\n", "attributes": {"list": "bullet"}},
           {"insert": "one"}, {"insert": "\n", "attributes": {"list": "ordered", "indent": 1}},
           {"insert": "two"}, {"insert": "\n", "attributes": {"list": "ordered", "indent": 1}},
           {"insert": "done"}, {"insert": "\n", "attributes": {"list": "checked", "indent": 3}},
           {"insert": "todo"}, {"insert": "\n", "attributes": {"list": "unchecked", "indent": 2}},
           {"insert": "b"}, {"insert": "\n", "attributes": {"list": "bullet"}},
           {"insert": "first"}, {"insert": "\n", "attributes": {"list": "ordered"}}])",
       "* a\n  1. one\n  2. two\n     - [x] done\n     - [ ] todo\n* b\n1. first\n",
       "<ul><li>a<ol><li>one</li><li>two<ul><li>[x] done</li><li>[ ] todo</li></ul></li></ol>"
       "</li><li>b</li></ul><ol><li>first</li></ol>"},
      {"quotes and code blocks",
       R"([{"insert": "q1"}, {"insert": "\n", "attributes": {"blockquote": true}},
           {"insert": "q2 "}, {"insert": "it", "attributes": {"italic": true}},
           {"insert": "\n", "attributes": {"blockquote": true}},
           {"insert": "x = `a` <b>"}, {"insert": "\n\n", "attributes": {"code-block": "py"}},
           {"insert": "```"}, {"insert": "\n", "attributes": {"code-block": "py"}},
           {"insert": "plain"}, {"insert": "\n", "attributes": {"code-block": "a\"b"}},
           {"insert": "after\n"}])",
       "> q1\n>\n> q2 *it*\n\n````py\nx = `a` <b>\n\n```\n````\n\n```\nplain\n```\n\nafter\n",
       "<blockquote><p>q1</p><p>q2 <em>it</em></p></blockquote>"
       "<pre><code class=\"language-py\">x = `a` &lt;b&gt;\n\n```\n</code></pre>"
       "<pre><code>plain\n</code></pre><p>after</p>"},
      {"embeds",
       R"([{"insert": "pic "}, {"insert": {"image": "https://x.org/a.png"},
            "attributes": {"link": "https://x.org/"}},
           {"insert": " "}, {"insert": {"formula": "e=mc^2"}}, {"insert": {"divider": true}},
           {"insert": "\n"}, {"insert": {"video": "https://v.org/e"}}, {"insert": "\n"}])",
       "pic [![](https://x.org/a.png)](https://x.org/) `e=mc^2`\n\n"
       "[https://v.org/e](https://v.org/e)\n",
       "<p>pic <a href=\"https://x.org/\"><img src=\"https://x.org/a.png\" alt=\"\" /></a> "
       "<code>e=mc^2</code></p><p><a href=\"https://v.org/e\">https://v.org/e</a></p>"},
  };
  for (const auto& c : cases) {
    const std::string markdown = deltaToMarkdown(ops(c.ops));
    EXPECT_EQ(markdown, c.markdown) << c.name;
    EXPECT_EQ(commonMarkHtml(markdown), c.html) << c.name;
  }
}

TEST(DeltaToMarkdownTest, ItemsAfterTheNinthStillNest) {
  // A nested item must start under the text of its parent. The marker "10. " takes four columns
  // where "9. " takes three, so an indent of three would leave the bullet outside the tenth item.
  std::vector<Json> delta;
  for (int i = 1; i <= 10; ++i) {
    delta.push_back({{"insert", "i" + std::to_string(i)}});
    delta.push_back({{"insert", "\n"}, {"attributes", {{"list", "ordered"}}}});
  }
  delta.push_back({{"insert", "k"}});
  delta.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}, {"indent", 1}}}});
  const std::string markdown = deltaToMarkdown(delta);
  EXPECT_NE(markdown.find("\n10. i10\n    * k\n"), std::string::npos) << markdown;
  EXPECT_NE(commonMarkHtml(markdown).find("<li>i10<ul><li>k</li></ul></li></ol>"),
            std::string::npos);
}

// Text that looks like Markdown stays text wherever a line can stand.
TEST(DeltaToMarkdownTest, SpecialCharactersComeBackAsLiteralText) {
  // Many of these mean something at the start of a line, others inside one. "1986. A year" would
  // open an ordered list at 1986, and the ampersand forms would be decoded to characters.
  const char* texts[] = {
      "*a* _b_ **c** __d__",
      "# not a heading #",
      "- not a list",
      "+ x",
      "1. one",
      "2) two",
      "1986. A year",
      "> not a quote",
      "---",
      "***",
      "___",
      "===",
      "`code` ``x``",
      "[link](x) ![img](y) [ref]: /u",
      "<b>tag</b> <http://x.y> <!-- c -->",
      "&amp; &#42; &copy;",
      "back\\slash \\* end\\",
      "~~no strike~~ | a | b |",
      "[ ] not a task",
      "a  \tb",
  };
  const struct {
    const char* name;
    Json attributes;
    const char* before;
    const char* after;
  } contexts[] = {
      {"paragraph", nullptr, "<p>", "</p>"},
      {"bullet", {{"list", "bullet"}}, "<ul><li>", "</li></ul>"},
      {"ordered", {{"list", "ordered"}}, "<ol><li>", "</li></ol>"},
      {"task", {{"list", "unchecked"}}, "<ul><li>[ ] ", "</li></ul>"},
      {"quote", {{"blockquote", true}}, "<blockquote><p>", "</p></blockquote>"},
      {"heading", {{"header", 2}}, "<h2>", "</h2>"},
  };
  for (const char* text : texts) {
    for (const auto& context : contexts) {
      std::vector<Json> delta{{{"insert", text}}, {{"insert", "\n"}}};
      // The paragraph context has null here and leaves the line feed without an attributes member.
      if (!context.attributes.is_null())
        delta[1]["attributes"] = context.attributes;
      const std::string markdown = deltaToMarkdown(delta);
      // Comparing the HTML alone leaves open how a character is escaped, as long as it reads back.
      // Each text runs in each context, since a character may need escaping in one and not in
      // another.
      EXPECT_EQ(commonMarkHtml(markdown), context.before + htmlText(text) + context.after)
          << context.name << ": " << markdown;
    }
  }
}

TEST(DeltaToMarkdownTest, ToleratesMalformedOperations) {
  // Wrong kinds are passed over, not thrown on. Header "9" is clamped to 6, header -1 gives a
  // plain paragraph, indent 1e9 with no parent item lands on the top level, and the unknown list
  // kind is ignored. A code span cannot cross paragraphs, so "a\r\nb" gives two spans, with the
  // carriage return turned into a space in the first.
  const struct {
    const char* name;
    const char* ops;
    const char* markdown;
  } cases[] = {
      {"nothing", "[]", ""},
      {"not objects and no inserts", R"([1, null, "x", [], {"retain": 2}, {"insert": 5},
          {"insert": null}, {"insert": true}, {"insert": ""}, {"insert": "a\n"}])",
       "a\n"},
      {"attributes of the wrong kind", R"([{"insert": "a", "attributes": "bold"},
          {"insert": "b", "attributes": {"bold": "", "italic": 0, "link": 5}},
          {"insert": "\n", "attributes": [1]}])",
       "ab\n"},
      {"levels out of range", R"([{"insert": "a"}, {"insert": "\n", "attributes":
          {"header": "9"}}, {"insert": "b"}, {"insert": "\n", "attributes": {"header": -1}},
          {"insert": "c"}, {"insert": "\n", "attributes": {"list": "bullet", "indent": 1e9}},
          {"insert": "d"}, {"insert": "\n", "attributes": {"list": "star", "indent": 1}}])",
       "###### a\n\nb\n\n* c\n\nd\n"},
      {"embeds of other kinds", R"([{"insert": {"image": 5}}, {"insert": {"video": null}},
          {"insert": {}}, {"insert": {"mention": {"id": 1}}}, {"insert": "\n"}])",
       ""},
      {"line feeds in a code span", R"([{"insert": "a\r\nb", "attributes": {"code": true}}])",
       "`a `\n\n`b`\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deltaToMarkdown(ops(c.ops)), c.markdown) << c.name;
}

// Leaves the type at the default of DropDoc, which the export writes as running text and not as a
// list.
DropDoc textDrop(std::string title, const char* body) {
  DropDoc drop;
  drop.title = std::move(title);
  drop.body = ops(body);
  return drop;
}

TEST(BuildMarkdownTest, HeadingsThenEachDropUnderItsTitle) {
  const std::vector<DropDoc> drops{textDrop("Drop one", R"([{"insert": "Body text\n"}])"),
                                   textDrop("Drop *two*", R"([{"insert": "More\n"}])")};
  // The names share one heading, joined by commas. A blank line parts two drops and none follows
  // the last. Titles are escaped like body text, hence the backslashes in the second.
  EXPECT_EQ(buildMarkdownString(drops, std::vector<std::string>{"Ann", "Bob"}, "Book"),
            "# Book\n# Ann, Bob\n## Drop one\nBody text\n\n## Drop \\*two\\*\nMore\n");
  // The copy of one drop starts with its title.
  EXPECT_EQ(buildMarkdownString({drops[0]}), "## Drop one\nBody text\n");
  // An empty title and an empty list of names write no heading lines at all.
  EXPECT_EQ(buildMarkdownString({}, std::vector<std::string>{}, ""), "");

  const std::string markdown = buildMarkdownString(drops, std::nullopt, "Book");
  const std::vector<std::uint8_t> bytes = buildMarkdownBytes({}, drops, "Book");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), markdown);
}

TEST(BuildMarkdownTest, ListDropsBecomeMarkdownLists) {
  DropDoc drop;
  drop.type = DropType::list;
  drop.title = "Shop";
  // The first element holds flags for the whole list, so its title is the boolean true and not a
  // name; it writes no item.
  drop.body = ops(R"([{"check": true, "title": true, "count": true, "label": true},
      {"id": "1", "title": "Milk", "check": true, "label": "dairy"},
      {"id": "2", "title": "Bread", "count": 2, "link": "https://b.org"},
      {"id": "3"}])");
  const std::string markdown = buildMarkdownString({drop});
  // The label becomes a nested item, indented by two to stand under its parent's text. The link
  // wraps the title Bread and leaves the count outside, and the item without a title ends right
  // after its box, with no trailing space.
  EXPECT_EQ(markdown, "## Shop\n- [x] Milk\n  * dairy\n- [ ] [Bread](https://b.org) (2)\n- [ ]\n");
  EXPECT_EQ(commonMarkHtml(markdown),
            "<h2>Shop</h2><ul><li>[x] Milk<ul><li>dairy</li></ul></li>"
            "<li>[ ] <a href=\"https://b.org\">Bread</a> (2)</li><li>[ ]</li></ul>");
}

}  // namespace
}  // namespace zorv
