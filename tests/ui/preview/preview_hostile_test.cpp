// HTML from documents is outside input: whatever it holds, the preview shows text and never
// crashes, runs or fetches anything.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/preview/preview_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/widgets/html_text_tags.h"
#include "ui/widgets/preview_html.h"

namespace zorv::testing {
namespace {

// The count must not be negative: the cast would turn it into a huge size and reserve() would
// throw.
std::string repeat(const std::string& text, int count) {
  std::string result;
  result.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    result += text;
  return result;
}

// Shows each preview in a real window and runs the event loop, so layout is exercised as well as
// parsing. The window owns the managed preview, and the next show() destroys it along with any
// reference to it. The link handler only records targets in opened_; nothing is opened.
class PreviewHostileTest : public GuiTest {
 protected:
  PreviewHtml& show(const std::string& html) {
    window_.remove();
    preview_ = Gtk::make_managed<PreviewHtml>(
        html, 1.0, 1.3, [this](const std::string& href) { opened_.push_back(href); });
    window_.set_default_size(640, 480);
    window_.add(*preview_);
    window_.show_all();
    pumpEvents();
    return *preview_;
  }

  // Needs a preview from show() first. The length is passed explicitly, so a NUL inside the text
  // does not end the check early but makes it fail.
  bool validUtf8Shown() {
    const std::string text = shownText(*preview_);
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  }

  Gtk::Window window_;
  PreviewHtml* preview_ = nullptr;
  std::vector<std::string> opened_;
};

TEST_F(PreviewHostileTest, DeepNestingIsShownWithoutRecursion) {
  for (const std::string& open : {std::string("<div>"), std::string("<b>"), std::string("<ul><li>"),
                                  std::string("<blockquote>"), std::string("<table><tr><td>"),
                                  std::string("<a href=\"x\">")}) {
    // None of the 10000 tags is closed. Only the text before them is required to appear, as the
    // parser may stop before it reaches "deep".
    PreviewHtml& preview = show("<p>start</p>" + repeat(open, 10000) + "deep");
    EXPECT_NE(shownText(preview).find("start"), std::string::npos) << open;
    EXPECT_TRUE(validUtf8Shown()) << open;
  }
  // Nested lists indent only so far: 24 text sizes beside the page margin (the parser itself
  // stops at 256 levels of elements).
  PreviewHtml& lists = show(repeat("<ul><li>x", 120));
  // Each level opens two elements, so 120 levels make 240 and stay under the parser's limit of
  // 256. Occurrence 110 is the 111th item, deep enough to have hit the indent cap.
  const int margin = leftMarginAt(findText(lists, "x", 110));
  // Of the 25 text sizes, 24 are the indent cap and one leaves room for the page margin. The last
  // pixel absorbs rounding.
  EXPECT_LE(margin, static_cast<int>(lists.textSize() * 25) + 1);
}

TEST_F(PreviewHostileTest, InvalidUtf8AndNulBytesBecomeReplacementCharacters) {
  // Mixes bytes that never occur in UTF-8, a two-byte lead followed by a plain "(", a NUL and
  // finally a valid "П", which must survive its broken neighbours. An array with sizeof keeps the
  // inner NUL; building from a plain pointer would stop there.
  const char broken[] = "<p>a\xff\xfe b \xc3\x28 c\0d \xd0\x9f</p>";
  // Appended in place: `std::string(...) + "..."` makes g++ 12 at -O2 warn falsely
  // (-Warray-bounds).
  std::string html(broken, sizeof broken - 1);
  html += "<p><a href=\"\xff\">\xc0\xaf</a></p>";
  PreviewHtml& preview = show(html);
  EXPECT_TRUE(validUtf8Shown());
  const std::string text = shownText(preview);
  EXPECT_NE(text.find("a"), std::string::npos);
  EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD
  EXPECT_NE(text.find("П"), std::string::npos);
}

TEST_F(PreviewHostileTest, ScriptsStylesAndTheHeadShowNothing) {
  PreviewHtml& preview = show(
      "<head><title>t</title><script>alert('head')</script></head>"
      "<p>visible</p><script>alert('x')</script><style>p { color: red }</style>"
      "<p onclick=\"alert(2)\">also <noscript>ns</noscript>shown</p>"
      "<table><tr><td>cell<script>alert('cell')</script></td></tr></table>"
      "<template><p>template</p></template>");
  const std::string text = shownText(preview);
  EXPECT_EQ(text, "visible\nalso shown\n");
  // Cell text is missing from the string compared above, so script text inside a cell could only
  // be noticed through the labels of the table.
  for (Gtk::Widget* table : preview.tableWidgets()) {
    for (const std::string& cell : labelTexts(*table))
      EXPECT_EQ(cell.find("alert"), std::string::npos) << cell;
  }
}

TEST_F(PreviewHostileTest, UnknownAndMalformedTagsShowTheirText) {
  PreviewHtml& preview = show(
      "<foo>bar</foo> <custom-tag data-x=\"1\">baz</custom-tag><p><b>unclosed <i>tags</p>"
      "</div></span><td>stray cell<tr>row</p><!-- comment --><![CDATA[cdata]]>&bogus; &amp;");
  const std::string text = shownText(preview);
  for (const char* part : {"bar", "baz", "unclosed", "tags", "stray cell", "row", "&bogus;"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  EXPECT_EQ(text.find("comment"), std::string::npos);
  EXPECT_TRUE(tagCovers(findText(preview, "unclosed"), html_tag::kBold));
}

TEST_F(PreviewHostileTest, HugeAttributesAndSpansStayBounded) {
  // The shift gives 1048576 characters, so the target is longer than 1 MiB.
  const std::string hugeHref = "https://example.com/" + std::string(1 << 20, 'a');
  PreviewHtml& preview =
      show("<p><a href=\"" + hugeHref + "\">huge</a> <img alt=\"" + std::string(100000, 'b') +
           "\"><span style=\"" + repeat("padding-left: 99999em;", 1000) + "\">styled</span></p>" +
           "<p style=\"padding-left: 1e308em\">far</p>" +
           "<table><tr><td colspan=\"999999999\" rowspan=\"-5\">wide</td>"
           "<td colspan=\"abc\">x</td></tr></table>");
  EXPECT_NE(shownText(preview).find("huge"), std::string::npos);
  EXPECT_NE(shownText(preview).find("styled"), std::string::npos);
  // The oversized link target is dropped rather than handed on.
  EXPECT_FALSE(preview.activateLinkAt(findText(preview, "huge").start));
  // 1e308 is still a finite double, but multiplied by a text size of 10 it overflows to infinity.
  // The margin has to stay within the same cap as that of nested lists.
  EXPECT_LE(leftMarginAt(findText(preview, "far")), static_cast<int>(preview.textSize() * 25) + 1);
  ASSERT_EQ(preview.tableWidgets().size(), 1u);
  const auto cells = labelTexts(*preview.tableWidgets().front());
  // The span is cut to the column limit, which leaves no room for the next cell.
  EXPECT_EQ(cells, std::vector<std::string>{"wide"});
}

TEST_F(PreviewHostileTest, ManyRowsAndColumnsAreCut) {
  PreviewHtml& preview =
      show("<table>" + repeat("<tr>" + repeat("<td>c</td>", 100) + "</tr>", 30) + "</table>");
  ASSERT_EQ(preview.tableWidgets().size(), 1u);
  // All 30 rows stay, while each is cut from 100 cells to 64: 1920 labels instead of 3000.
  EXPECT_EQ(labelTexts(*preview.tableWidgets().front()).size(), 30u * 64u);
}

TEST_F(PreviewHostileTest, LinkTargetsAreOnlyHandedOn) {
  PreviewHtml& preview = show(
      "<p><a href=\"javascript:alert(1)\">js</a> <a href=\"  file:///etc/passwd \">file</a></p>");
  // A true result means that the target reached the handler. Spaces around it are trimmed first,
  // but its scheme is not judged here.
  EXPECT_TRUE(preview.activateLinkAt(findText(preview, "js").start));
  EXPECT_TRUE(preview.activateLinkAt(findText(preview, "file").start));
  // The handler (by default the URL opener, which opens only http, https and mailto) decides.
  EXPECT_EQ(opened_, (std::vector<std::string>{"javascript:alert(1)", "file:///etc/passwd"}));
}

}  // namespace
}  // namespace zorv::testing
