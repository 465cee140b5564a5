// The HTML of the shared Delta vectors, shown by PreviewHtml: the whole shown text of every case
// and the formatting of the key ones.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/json.h"
#include "import_export/delta_to_html.h"
#include "ui/preview/preview_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/widgets/html_text_tags.h"
#include "ui/widgets/html_to_buffer.h"
#include "ui/widgets/preview_html.h"

namespace zorv::testing {
namespace {

// One vector: ops is the input of deltaToHtml(), expected is the HTML it must give. The same HTML
// is then the input of the preview, so one case ties both steps together.
struct DeltaCase {
  std::string name;
  std::vector<Json> ops;
  std::string expected;
};

// Reads and parses the file again on each call, with no cache, so showCase() repeats that work for
// every case it looks up. The directory macro must be a string literal, as it is joined to the
// file name at compile time.
std::vector<DeltaCase> deltaCases() {
  std::ifstream file(ZORV_PREVIEW_DATA_DIR "/delta_to_html.json");
  const Json cases = Json::parse(file);
  std::vector<DeltaCase> result;
  for (const Json& c : cases) {
    result.push_back({c.at("name").get<std::string>(), c.at("ops").get<std::vector<Json>>(),
                      c.at("expected").get<std::string>()});
  }
  return result;
}

// What a reader sees of each case: blocks and <br> on lines of their own, list markers, the
// stand-ins of images and frames, entities decoded, typed spaces kept.
const std::map<std::string, std::string>& shownTexts() {
  // The keys are the case names of the JSON file, so a new vector needs an entry here too. The map
  // is built once and returned by reference; callers rely on that when they compare a find() from
  // one call with the end() of another.
  static const std::map<std::string, std::string> texts = {
      {"empty_doc", ""},
      {"plain_paragraph", "Hello, world.  Two  spaces kept."},
      {"soft_line_breaks_single_paragraph", "Line one\nLine two\nLine three"},
      {"empty_paragraphs_between_text", "Above\n\n\nBelow"},
      {"no_trailing_newline", "Unterminated text"},
      {"inline_marks_each", "bold italic underline strike code H2O x2"},
      {"inline_marks_nested_order_and_code_drops_style", "all four / bold red code"},
      {"inline_format_spanning_newline", "bold one\nbold two"},
      {"links_default_and_explicit_target", "default and self"},
      {"link_unsafe_schemes", "mail js bare"},
      {"link_href_and_text_escaping", "Tom & \"Jerry\" <3"},
      {"inline_style_attributes",
       "hex italic named on rgb serif mono custom font small large huge px size"},
      {"invalid_style_values_dropped", "abcd"},
      {"headers_levels_and_same_level_merge", "One\nTwo a\nTwo b\nThree"},
      {"empty_blocks_render_br", "\n\n1. "},
      {"blockquote_merge_same_align_only", "quote one\nquote two\ncentered quote\nafter"},
      {"code_block_multiline_escaped", "if (a < b && c > \"d\") {\n\n  return 'x/y';\n}"},
      {"code_blocks_split_by_paragraph_inline_marks_ignored", "first bold\nbetween\nsecond"},
      {"code_block_language_attr", "let a = 1;\nlet b = 2;\nprint(a)"},
      {"block_attr_on_double_newline_insert", "• item\n• "},
      {"several_newlines_then_block_newline", "first\nsecond\nquoted"},
      {"ordered_list_then_paragraph", "1. one\n2. two\nafter list"},
      {"bullet_then_ordered_adjacent", "• dot a\n• dot b\n1. num a"},
      {"checklist_checked_unchecked", "▸ done\n☐ todo\n▸ also done"},
      {"nested_bullet_indent_levels", "• a\n• a.1\n• a.1.1\n• a.2\n• b"},
      {"nested_mixed_list_types", "1. step\n• detail\n2. next step"},
      {"list_item_block_styles", "• centered bullet\n▸ centered checked"},
      {"align_center_right_justify", "center\nright\njustify"},
      {"direction_and_indent", "rtl\nrtl right\nindent 1\nindent 2 rtl"},
      {"html_escaping_text", "5 < 6 > 4 & \"dq\" 'sq' a/b"},
      {"no_double_encoding_of_entities", "Already & <tag> \"q\" 's' /"},
      {"unicode_text",
       "Привет, мир 👍🏽 🇺🇦 👨‍👩‍👧 e\u0301 漢字"},  // e and a
                                                                                     // combining
                                                                                     // acute
      {"image_embeds", "pic [image] linked [image]"},
      {"video_embed", "before\n[video]\n\nafter"},
      {"unknown_embeds", "before  after"},
      {"formula_embed", "Energy: e=mc^2"},
      {"empty_and_null_attributes", "ab"},
      {"title_h2_prefix", "Meeting notes\nFirst body line\nSecond body line"},
      {"non_insert_op_skipped", "kept"},
  };
  return texts;
}

// Holds one preview at a time, outside any window. Each show() or showCase() destroys the preview
// before it, so finish all checks on a returned reference before asking for the next case.
class PreviewDeltaTest : public GuiTest {
 protected:
  PreviewHtml& show(const std::string& html) {
    // The first number scales the text size and the second is the line height: at scale 1.0
    // textSize() equals the common size, as the heading test checks.
    preview_ = std::make_unique<PreviewHtml>(
        html, 1.0, 1.3, [this](const std::string& href) { opened_.push_back(href); });
    preview_->set_size_request(600, 400);
    return *preview_;
  }
  PreviewHtml& showCase(const std::string& name) {
    for (const DeltaCase& c : deltaCases()) {
      if (c.name == name)
        return show(c.expected);
    }
    // ADD_FAILURE records the failure without returning, which an ASSERT macro could not do here
    // because the method returns a reference. The empty preview gives the caller something valid
    // to go on with.
    ADD_FAILURE() << "no case " << name;
    return show("");
  }

  std::unique_ptr<PreviewHtml> preview_;
  std::vector<std::string> opened_;
};

TEST_F(PreviewDeltaTest, EveryVectorShowsItsText) {
  const std::vector<DeltaCase> cases = deltaCases();
  // Equal counts, together with the lookup of every case below, also catch entries whose vector
  // was renamed or removed, as long as case names are unique.
  ASSERT_EQ(cases.size(), shownTexts().size());
  for (const DeltaCase& c : cases) {
    // The vector is what the app's renderer writes.
    EXPECT_EQ(deltaToHtml(c.ops), c.expected) << c.name;
    const auto expected = shownTexts().find(c.name);
    // Has to be an ASSERT, since the iterator is dereferenced a few lines further on.
    ASSERT_NE(expected, shownTexts().end()) << "no shown text for the new case " << c.name;
    PreviewHtml& preview = show(c.expected);
    EXPECT_EQ(shownText(preview), expected->second) << c.name;
    // Cells of a table live in widgets of their own and not in the shown text. No vector makes a
    // table, so the text compared above is all there is.
    EXPECT_TRUE(preview.tableWidgets().empty()) << c.name;
  }
}

TEST_F(PreviewDeltaTest, InlineMarksGetTheirTags) {
  PreviewHtml& preview = showCase("inline_marks_each");
  EXPECT_TRUE(tagCovers(findText(preview, "bold"), html_tag::kBold));
  EXPECT_FALSE(tagTouches(findText(preview, "italic"), html_tag::kBold));
  EXPECT_TRUE(tagCovers(findText(preview, "italic"), html_tag::kItalic));
  EXPECT_TRUE(tagCovers(findText(preview, "underline"), html_tag::kUnderline));
  EXPECT_TRUE(tagCovers(findText(preview, "strike"), html_tag::kStrike));
  EXPECT_TRUE(tagCovers(findText(preview, "code"), html_tag::kCode));
  // The last argument picks the occurrence, counted from 0: in "H2O x2" the first "2" is the
  // subscript and the second the superscript.
  EXPECT_TRUE(tagCovers(findText(preview, "2", 0), html_tag::kSub));
  EXPECT_TRUE(tagCovers(findText(preview, "2", 1), html_tag::kSup));
  EXPECT_FALSE(tagTouches(findText(preview, " H"), html_tag::kSub));

  auto table = preview.textView().get_buffer()->get_tag_table();
  // A tag on the right range proves little if the tag itself has no look, so the properties behind
  // the names are checked as well.
  EXPECT_EQ(table->lookup(html_tag::kBold)->property_weight().get_value(), Pango::WEIGHT_BOLD);
  EXPECT_EQ(table->lookup(html_tag::kItalic)->property_style().get_value(), Pango::STYLE_ITALIC);
  EXPECT_EQ(table->lookup(html_tag::kCode)->property_family().get_value(), "monospace");
  EXPECT_TRUE(table->lookup(html_tag::kStrike)->property_strikethrough().get_value());

  PreviewHtml& nested = showCase("inline_marks_nested_order_and_code_drops_style");
  const TextRange all = findText(nested, "all four");
  for (const char* tag :
       {html_tag::kBold, html_tag::kItalic, html_tag::kStrike, html_tag::kUnderline})
    EXPECT_TRUE(tagCovers(all, tag)) << tag;
  EXPECT_TRUE(tagCovers(findText(nested, "bold red code"), html_tag::kCode));
  // The separator stands between the two marked runs, so a bold tag here would mean that a mark
  // leaked past its closing tag.
  EXPECT_FALSE(tagTouches(findText(nested, " / "), html_tag::kBold));
}

TEST_F(PreviewDeltaTest, LinksAreBlueUnderlinedAndKnowTheirTarget) {
  PreviewHtml& preview = showCase("links_default_and_explicit_target");
  const TextRange first = findText(preview, "default");
  const TextRange second = findText(preview, "self");
  EXPECT_TRUE(tagCovers(first, html_tag::kLink));
  EXPECT_TRUE(tagCovers(second, html_tag::kLink));
  EXPECT_FALSE(tagTouches(findText(preview, " and "), html_tag::kLink));
  EXPECT_EQ(preview.linkAt(first.start), "https://example.com/page");
  EXPECT_EQ(preview.linkAt(second.start), "http://example.com");
  // An empty string is the answer for a place without a link, here the plain words between two
  // links.
  EXPECT_EQ(preview.linkAt(findText(preview, " and ").start), "");

  const auto link = preview.textView().get_buffer()->get_tag_table()->lookup(html_tag::kLink);
  const Gdk::RGBA color = link->property_foreground_rgba();
  // Channels run from 0 to 1. The loose bounds accept various shades of blue, so a small change of
  // the colour does not break the test.
  EXPECT_GT(color.get_blue(), 0.6);
  EXPECT_LT(color.get_red(), 0.4);
  EXPECT_EQ(link->property_underline().get_value(), Pango::UNDERLINE_SINGLE);

  PreviewHtml& escaped = showCase("link_href_and_text_escaping");
  // The target comes back with plain ampersands, angle brackets and quotes: entities in the
  // attribute have to be decoded once before the link is stored.
  EXPECT_EQ(escaped.linkAt(findText(escaped, "Jerry").start),
            "https://example.com/q?a=1&b=<c>&d=\"e\"&f='g'");

  PreviewHtml& unsafe = showCase("link_unsafe_schemes");
  EXPECT_EQ(unsafe.linkAt(findText(unsafe, "mail").start), "mailto:someone@example.com");
  // The prefix is already in the HTML that deltaToHtml() writes. The preview adds none:
  // PreviewHostileTest gets a javascript: target back unchanged.
  EXPECT_EQ(unsafe.linkAt(findText(unsafe, "js").start), "unsafe:javascript:alert(1)");
}

TEST_F(PreviewDeltaTest, HeadingsAreScaledFromTheBaseSize) {
  PreviewHtml& preview = showCase("headers_levels_and_same_level_merge");
  const TextRange one = findText(preview, "One");
  const TextRange twoA = findText(preview, "Two a");
  const TextRange twoB = findText(preview, "Two b");
  const TextRange three = findText(preview, "Three");
  EXPECT_TRUE(tagCovers(one, "h1"));
  EXPECT_TRUE(tagCovers(twoA, "h2"));
  // Both lines carry the same level, and each must be covered even where the HTML joins them into
  // one heading with a line break.
  EXPECT_TRUE(tagCovers(twoB, "h2"));
  EXPECT_TRUE(tagCovers(three, "h3"));
  EXPECT_FALSE(tagTouches(three, "h2"));

  auto table = preview.textView().get_buffer()->get_tag_table();
  // Scales are relative to the base size of the view, so h2 at a base of 10 is drawn at 15 and h3
  // at 12.5. For h1 the test asks only that it be larger than h2.
  EXPECT_DOUBLE_EQ(table->lookup("h2")->property_scale(), 1.5);
  EXPECT_DOUBLE_EQ(table->lookup("h3")->property_scale(), 1.25);
  EXPECT_GT(table->lookup("h1")->property_scale(), 1.5);
  EXPECT_EQ(table->lookup("h2")->property_weight().get_value(), Pango::WEIGHT_BOLD);
  // The first heading names the view for assistive technologies.
  EXPECT_EQ(preview.textView().get_accessible()->get_name(), "One");

  // The base size is the common text size of the window times the scale.
  const double base = useCommonTextSizes().size;
  EXPECT_DOUBLE_EQ(preview.textSize(), base);
  PreviewHtml larger("<h2>x</h2>", 1.5, 1.5, [](const std::string&) {});
  EXPECT_DOUBLE_EQ(larger.textSize(), base * 1.5);
  // A line height of 1.5 adds half a text size per line. With a base of 10 the scaled text is 15,
  // and 7.5 extra pixels round to 8. The same amount goes below lines and inside wrapped ones, so
  // a wrapped paragraph is spaced like separate lines.
  const int extra = static_cast<int>(std::lround(0.5 * base * 1.5));
  EXPECT_EQ(larger.textView().get_pixels_below_lines(), extra);
  EXPECT_EQ(larger.textView().get_pixels_inside_wrap(), extra);
}

TEST_F(PreviewDeltaTest, ChecklistItemsGetTheirMarkers) {
  PreviewHtml& preview = showCase("checklist_checked_unchecked");
  // The marker is part of these two ranges because they serve to compare the margins of whole
  // lines. The tag checks search for marker and text separately, since the two are styled
  // differently.
  const TextRange done = findText(preview, "▸ done");
  const TextRange todo = findText(preview, "☐ todo");
  EXPECT_TRUE(tagCovers(findText(preview, "▸"), html_tag::kMarker));
  EXPECT_TRUE(tagCovers(findText(preview, "☐"), html_tag::kMarker));
  // The checked item's style strikes its text, not its marker.
  EXPECT_TRUE(tagCovers(findText(preview, "done"), html_tag::kStrike));
  EXPECT_FALSE(tagTouches(findText(preview, "▸"), html_tag::kStrike));
  EXPECT_FALSE(tagTouches(findText(preview, "todo"), html_tag::kStrike));
  EXPECT_GT(leftMarginAt(done), 0);
  EXPECT_EQ(leftMarginAt(done), leftMarginAt(todo));
}

TEST_F(PreviewDeltaTest, NestedListsIndentPerLevel) {
  PreviewHtml& preview = showCase("nested_bullet_indent_levels");
  // "• a" also begins the deeper items, and "• a.1" begins "• a.1.1". The searches work because
  // the wanted line comes first in the text each time.
  const int a = leftMarginAt(findText(preview, "• a"));
  const int a1 = leftMarginAt(findText(preview, "• a.1"));
  const int a11 = leftMarginAt(findText(preview, "• a.1.1"));
  const int a2 = leftMarginAt(findText(preview, "• a.2"));
  const int b = leftMarginAt(findText(preview, "• b"));
  EXPECT_GT(a, 0);
  EXPECT_GT(a1, a);
  EXPECT_GT(a11, a1);
  // After the deepest item the list steps back: a.2 must line up with its sibling a.1, and b with
  // a. A margin that was added on the way in but not taken off on the way out would fail here.
  EXPECT_EQ(a2, a1);
  EXPECT_EQ(b, a);

  PreviewHtml& mixed = showCase("nested_mixed_list_types");
  EXPECT_GT(leftMarginAt(findText(mixed, "• detail")), leftMarginAt(findText(mixed, "1. step")));
  // The outer numbering goes on after the nested bullet instead of starting again at 1.
  EXPECT_TRUE(tagCovers(findText(mixed, "2."), html_tag::kMarker));
}

TEST_F(PreviewDeltaTest, BlocksGetAlignmentQuoteAndCodeLooks) {
  PreviewHtml& aligned = showCase("align_center_right_justify");
  EXPECT_TRUE(tagCovers(findText(aligned, "center"), html_tag::kCenter));
  EXPECT_TRUE(tagCovers(findText(aligned, "right"), html_tag::kRight));
  EXPECT_TRUE(tagCovers(findText(aligned, "justify"), html_tag::kJustify));
  auto table = aligned.textView().get_buffer()->get_tag_table();
  // The range checks above show where the tags lie; these show what they do. Justified text maps
  // to the fill mode of GTK.
  EXPECT_EQ(table->lookup(html_tag::kCenter)->property_justification().get_value(),
            Gtk::JUSTIFY_CENTER);
  EXPECT_EQ(table->lookup(html_tag::kJustify)->property_justification().get_value(),
            Gtk::JUSTIFY_FILL);

  PreviewHtml& quotes = showCase("blockquote_merge_same_align_only");
  EXPECT_TRUE(tagCovers(findText(quotes, "quote one"), html_tag::kQuote));
  // The alignment differs from that of the two quotes before it, so this line is a quote block of
  // its own and needs both looks.
  EXPECT_TRUE(tagCovers(findText(quotes, "centered quote"), html_tag::kCenter));
  EXPECT_GT(leftMarginAt(findText(quotes, "quote two")), 0);
  EXPECT_FALSE(tagTouches(findText(quotes, "after"), html_tag::kQuote));
  // The paragraph after the quotes must be back at margin 0, which shows that the quote indent
  // ends with its block.
  EXPECT_EQ(leftMarginAt(findText(quotes, "after")), 0);

  PreviewHtml& code = showCase("code_block_multiline_escaped");
  EXPECT_TRUE(tagCovers(findText(code, "return 'x/y';"), html_tag::kPre));
  auto pre = code.textView().get_buffer()->get_tag_table()->lookup(html_tag::kPre);
  EXPECT_EQ(pre->property_family().get_value(), "monospace");
  // Checks that some paragraph background is set and leaves the colour open. Such a background
  // fills the line's width, not just the part behind the letters.
  EXPECT_TRUE(pre->property_paragraph_background_set());

  PreviewHtml& indented = showCase("direction_and_indent");
  EXPECT_GT(leftMarginAt(findText(indented, "indent 1")), 0);
  // Direction and alignment alone must not move the left margin; in this case only the indent
  // does.
  EXPECT_EQ(leftMarginAt(findText(indented, "rtl right")), 0);
}

TEST_F(PreviewDeltaTest, ImagesAndFramesShowStandInsThatKeepTheirLinks) {
  PreviewHtml& images = showCase("image_embeds");
  // The shown text is "pic [image] linked [image]", so occurrence 0 is the plain image and
  // occurrence 1 the one inside a link.
  const TextRange plain = findText(images, kHtmlImageText, 0);
  const TextRange linked = findText(images, kHtmlImageText, 1);
  EXPECT_TRUE(tagCovers(plain, html_tag::kImage));
  EXPECT_FALSE(tagTouches(plain, html_tag::kLink));
  EXPECT_TRUE(tagCovers(linked, html_tag::kLink));
  EXPECT_EQ(images.linkAt(linked.start), "https://example.com/");

  PreviewHtml& video = showCase("video_embed");
  EXPECT_EQ(video.linkAt(findText(video, kHtmlVideoText).start),
            "https://www.youtube.com/embed/abc123");
}

}  // namespace
}  // namespace zorv::testing
