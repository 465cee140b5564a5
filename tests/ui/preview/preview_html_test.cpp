// PreviewHtml beyond the Delta vectors: tables as grids, link clicks, rules, replacing the text.
#include "ui/widgets/preview_html.h"

#include <gtest/gtest.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"
#include "import_export/read_view.h"
#include "structured/index_list_tables.h"
#include "ui/preview/preview_support.h"
#include "ui/support/gui_fixture.h"
#include "ui/widgets/html_text_tags.h"

namespace zorv::testing {
namespace {

// Matches whole strings, so "2" is found only when some label reads exactly "2", not when a date
// contains that digit.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Fixture for tests that need a realized preview. Whatever the preview's link handler receives
// lands in opened_, so a test sends pointer events or calls the view and then compares that list.
class PreviewHtmlTest : public GuiTest {
 protected:
  // A preview shown in the test window, its links recorded.
  PreviewHtml& show(const std::string& html) {
    // A Gtk::Window holds one child, so the earlier preview must leave before the next is added.
    // That preview is managed and owned by the window, so removing it destroys it: references from
    // an earlier show() must not be used afterwards.
    previewWindow_.remove();
    preview_ = Gtk::make_managed<PreviewHtml>(
        html, 1.0, 1.3, [this](const std::string& href) { opened_.push_back(href); });
    previewWindow_.set_default_size(640, 480);
    previewWindow_.add(*preview_);
    // The text window has to exist and the text has to be laid out before sendAt can ask for a
    // character's position, so showing and pumping come before the preview is handed out.
    previewWindow_.show_all();
    pumpEvents();
    return *preview_;
  }

  // Sends a pointer event of `type` over the first character of `range` in the text window.
  void sendAt(GdkEventType type, const TextRange& range) {
    Gtk::TextView& view = preview_->textView();
    Gdk::Rectangle location;
    // GTK gives this location in buffer coordinates, which ignore scrolling, while events carry
    // window coordinates; hence the conversion below. The point lies two pixels into the character
    // and halfway down it: a location at (10, 20) with height 16 gives the buffer point (12, 28).
    view.get_iter_location(range.start, location);
    int x = 0;
    int y = 0;
    view.buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, location.get_x() + 2,
                                 location.get_y() + location.get_height() / 2, x, y);
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* window = view.get_window(Gtk::TEXT_WINDOW_TEXT)->gobj();
    // GdkEvent is a union, so the fields must be written through the member that fits the type.
    // Every type other than motion is filled in as a button event, which limits this helper to
    // motion and button types.
    if (type == GDK_MOTION_NOTIFY) {
      // gdk_event_free drops a reference on the event's window. Without the extra one taken here,
      // the text view would lose a reference it still counts on.
      event->motion.window = static_cast<GdkWindow*>(g_object_ref(window));
      event->motion.x = x;
      event->motion.y = y;
      event->motion.time = GDK_CURRENT_TIME;
    } else {
      event->button.window = static_cast<GdkWindow*>(g_object_ref(window));
      event->button.x = x;
      event->button.y = y;
      event->button.button = 1;
      event->button.time = GDK_CURRENT_TIME;
    }
    // An event from gdk_event_new has no device, yet GTK's pointer handling asks for one, so the
    // default seat's pointer is filled in.
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // This delivers the event straight to the widget, without the event queue, so the handlers
    // have run when it returns. The pump at the end is for work they left to the main loop.
    gtk_widget_event(GTK_WIDGET(view.gobj()), event);
    gdk_event_free(event);
    pumpEvents();
  }

  // A release of the first mouse button, as a click ends.
  void clickAt(const TextRange& range) { sendAt(GDK_BUTTON_RELEASE, range); }

  Gtk::Window previewWindow_;
  // Owned by previewWindow_ and set by show() alone. sendAt and clickAt dereference it, so a test
  // that builds its preview by hand cannot use them.
  PreviewHtml* preview_ = nullptr;
  // Hrefs in the order they were opened. show() does not clear the list, so it covers every
  // preview of one test.
  std::vector<std::string> opened_;
};

// The first element is a header whose fields are all `true`; the two after it are real entries.
// They differ on purpose-relevant points: the first has a link, an ampersand and a line break in
// its description, the second has an empty link and no description.
std::vector<Json> indexList() {
  return Json::parse(R"([
      {"check": true, "title": true, "count": true, "label": true, "date": true,
       "description": true, "link": true},
      {"title": "Milk & honey", "check": true, "count": 2, "label": "dairy",
       "date": "2025-01-02", "link": "https://shop.example/milk", "description": "fresh\ncold"},
      {"title": "Bread", "check": false, "count": 1, "label": "bakery", "date": "2025-01-03",
       "link": ""}])")
      .get<std::vector<Json>>();
}

TEST_F(PreviewHtmlTest, ClickingALinkCallsTheHandlerWithItsHref) {
  PreviewHtml& preview =
      show(R"(<p>Go <a href="https://example.com/a">there</a> or <a href="">nowhere</a>.</p>)");
  // Only a release is sent, with no press before it, so the view has to act on the release alone.
  clickAt(findText(preview, "there"));
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.com/a"});
  clickAt(findText(preview, "Go"));
  clickAt(findText(preview, "nowhere"));
  // The count is still 1: neither plain text nor a link with an empty href reaches the handler.
  EXPECT_EQ(opened_.size(), 1u);

  // The same through the view's own entry points.
  EXPECT_TRUE(preview.activateLinkAt(findText(preview, "there").start));
  EXPECT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_.back(), "https://example.com/a");
  EXPECT_FALSE(preview.activateLinkAt(findText(preview, "nowhere").start));
  EXPECT_FALSE(preview.activateLinkAt(findText(preview, "or").start));
  // An empty href does not even get the link tag, so such text is not styled as a link either.
  EXPECT_FALSE(tagTouches(findText(preview, "nowhere"), html_tag::kLink));
  preview.openLink("");
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(PreviewHtmlTest, ThePointerBecomesAHandOverLinks) {
  PreviewHtml& preview = show(R"(<p>plain <a href="https://example.com/a">link</a></p>)");
  GdkWindow* window = preview.textView().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj();
  // The cursor belongs to the text window and changes on motion, so each check moves the pointer
  // first and then reads the window's cursor.
  sendAt(GDK_MOTION_NOTIFY, findText(preview, "link"));
  GdkCursor* overLink = gdk_window_get_cursor(window);
  ASSERT_NE(overLink, nullptr);
  // gdk_window_get_cursor lends its result. The next motion replaces the cursor and could free
  // this one, and a new cursor at the same address would make the comparison below meaningless, so
  // a reference is held until the end.
  g_object_ref(overLink);
  sendAt(GDK_MOTION_NOTIFY, findText(preview, "plain"));
  GdkCursor* overText = gdk_window_get_cursor(window);
  EXPECT_NE(overText, nullptr);
  EXPECT_NE(overText, overLink);
  g_object_unref(overLink);
}

TEST_F(PreviewHtmlTest, AClickThatEndsASelectionOpensNothing) {
  PreviewHtml& preview = show(R"(<p><a href="https://example.com/a">there</a></p>)");
  const TextRange there = findText(preview, "there");
  // The release lands on the same kind of link that opens in the click test; the non-empty
  // selection is the only difference, and it must be enough to suppress the handler.
  preview.textView().get_buffer()->select_range(there.start, there.end);
  clickAt(there);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(PreviewHtmlTest, TheViewIsReadOnlyAndSelectable) {
  PreviewHtml& preview = show("<p>text</p>");
  EXPECT_FALSE(preview.textView().get_editable());
  EXPECT_FALSE(preview.textView().get_cursor_visible());
  EXPECT_EQ(preview.textView().get_wrap_mode(), Gtk::WRAP_WORD_CHAR);
}

TEST_F(PreviewHtmlTest, TheDefaultHandlerAsksTheUrlOpenerQuietly) {
  // No plugin is registered in the test context: the opener refuses, nothing is thrown.
  auto* preview = Gtk::make_managed<PreviewHtml>(R"(<a href="https://example.com">x</a>)");
  // Built without show() because show() passes a recording handler, and here the constructor's
  // default handler has to stay in place.
  previewWindow_.add(*preview);
  previewWindow_.show_all();
  pumpEvents();
  // The result tells that a link was found at the position, not that something opened it, so it is
  // true although the opener refuses.
  EXPECT_TRUE(preview->activateLinkAt(findText(*preview, "x").start));
  pumpEvents();
}

TEST_F(PreviewHtmlTest, ATableBecomesAGridOfSelectableCells) {
  PreviewHtml& preview = show(
      "<p>Before</p><table><thead><tr><th>Name</th><th>Qty</th></tr></thead>"
      "<tbody><tr><td>Apples</td><td style=\"text-align:right\">3</td></tr>"
      "<tr><td colspan=\"2\"><a href=\"https://example.com/fruit\">more <b>fruit</b></a></td>"
      "</tr></tbody></table><p>After</p>");
  // The grid stands on a line of its own and shownText leaves embedded widgets out, so only the
  // two line breaks around it remain.
  EXPECT_EQ(shownText(preview), "Before\n\nAfter");
  ASSERT_EQ(preview.tableWidgets().size(), 1u);
  auto* grid = dynamic_cast<Gtk::Grid*>(preview.tableWidgets().front());
  ASSERT_NE(grid, nullptr);
  const auto children = preview.textView().get_children();
  EXPECT_NE(std::find(children.begin(), children.end(), grid), children.end());

  // get_child_at takes the column first, then the row: (0, 1) is "Apples" in the first body row
  // and (1, 1) is its quantity.
  auto* name = dynamic_cast<Gtk::Label*>(grid->get_child_at(0, 0));
  auto* apples = dynamic_cast<Gtk::Label*>(grid->get_child_at(0, 1));
  auto* quantity = dynamic_cast<Gtk::Label*>(grid->get_child_at(1, 1));
  auto* more = dynamic_cast<Gtk::Label*>(grid->get_child_at(0, 2));
  ASSERT_TRUE(name && apples && quantity && more);
  EXPECT_EQ(name->get_text(), "Name");
  EXPECT_EQ(apples->get_text(), "Apples");
  EXPECT_EQ(quantity->get_text(), "3");
  // An xalign of 1 is the right edge, which is how the cell's text-align style has to arrive.
  EXPECT_FLOAT_EQ(quantity->get_xalign(), 1);
  EXPECT_EQ(more->get_text(), "more fruit");
  EXPECT_EQ(grid->get_child_at(1, 2), more);  // spans both columns
  // The grid gets room for its text: no cell is squeezed into a column of letters.
  EXPECT_GE(grid->get_allocated_width(),
            apples->get_allocated_width() + quantity->get_allocated_width());
  // Less than two lines high means the text did not wrap. With a text size of 10 the bound would
  // be 2 * 10 * 1.6 = 32 pixels.
  EXPECT_LT(more->get_allocated_height(), 2 * preview.textSize() * 1.6);
  EXPECT_LT(apples->get_allocated_height(), 2 * preview.textSize() * 1.6);
  EXPECT_TRUE(apples->get_selectable());
  EXPECT_TRUE(name->get_use_markup());
  EXPECT_NE(name->get_label().raw().find("<b>"), std::string::npos);  // header cells are bold

  // A link in a cell goes to the same handler; the label opens nothing itself.
  gboolean handled = FALSE;
  // Emits what GTK emits for a click on a label's link. Returning TRUE ends the emission before
  // GtkLabel's default handler, which would open the address itself.
  g_signal_emit_by_name(more->gobj(), "activate-link", "https://example.com/fruit", &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.com/fruit"});
}

TEST_F(PreviewHtmlTest, TheReadViewOfAListDropShowsItsTable) {
  DropDoc drop;
  drop.type = DropType::list;
  drop.title = "Shopping";
  drop.body = indexList();
  PreviewHtml& preview = show(readViewHtml(drop, false));
  // The line break after the heading stays in the buffer; the table after it adds no text.
  EXPECT_EQ(shownText(preview), "Shopping\n");
  EXPECT_TRUE(tagCovers(findText(preview, "Shopping"), "h2"));
  ASSERT_EQ(preview.tableWidgets().size(), 1u);
  Gtk::Widget& grid = *preview.tableWidgets().front();
  const std::vector<std::string> texts = labelTexts(grid);
  for (const char* text :
       {"☒", "☐", "Milk & honey", "Bread", "2", "dairy", "2025-01-02", "fresh\ncold", "bakery"})
    EXPECT_TRUE(contains(texts, text)) << text;
  // Each entry ends with a rule.
  EXPECT_EQ(widgetsOf<Gtk::Separator>(grid).size(), 2u);

  // The linked title is a link; the title without a link target is not.
  Gtk::Label* milk = nullptr;
  Gtk::Label* bread = nullptr;
  for (Gtk::Label* label : widgetsOf<Gtk::Label>(grid)) {
    if (label->get_text() == "Milk & honey")
      milk = label;
    if (label->get_text() == "Bread")
      bread = label;
  }
  // Both pointers stay null when no label has the exact text, so this stops the test before they
  // are dereferenced.
  ASSERT_TRUE(milk && bread);
  // get_text would drop the markup; get_label returns it, and only there can the anchor be seen.
  EXPECT_NE(milk->get_label().raw().find("<a href=\"https://shop.example/milk\">"),
            std::string::npos);
  EXPECT_EQ(bread->get_label().raw().find("<a "), std::string::npos);

  // The table alone, as indexListToHtmlTable writes it.
  PreviewHtml& table = show(indexListToHtmlTable(indexList()));
  // The second show() has destroyed the first preview, so `grid`, `milk` and `bread` point to dead
  // widgets from here on.
  EXPECT_EQ(shownText(table), "");
  EXPECT_EQ(table.tableWidgets().size(), 1u);
}

TEST_F(PreviewHtmlTest, ARuleSpansTheVisibleWidth) {
  PreviewHtml& preview = show("<p>above</p><hr/><p>below</p>");
  EXPECT_EQ(shownText(preview), "above\n\nbelow");
  const auto rules = widgetsOf<Gtk::Separator>(preview.textView());
  ASSERT_EQ(rules.size(), 1u);
  int width = 0;
  int height = 0;
  // Reads the width the preview requested for the rule, not the width GTK allotted. In a preview
  // 640 pixels wide it must lie strictly between 320 and 640, leaving some room beside the rule.
  rules.front()->get_size_request(width, height);
  EXPECT_GT(width, preview.get_allocated_width() / 2);
  EXPECT_LT(width, preview.get_allocated_width());
}

TEST_F(PreviewHtmlTest, SetHtmlReplacesTextLinksAndTables) {
  PreviewHtml& preview =
      show(R"(<p><a href="https://one.example">one</a></p><table><tr><td>cell</td></tr></table>)");
  ASSERT_EQ(preview.tableWidgets().size(), 1u);
  preview.setHtml(R"(<h1>Title</h1><p><a href="https://two.example">two</a></p>)");
  pumpEvents();
  EXPECT_EQ(shownText(preview), "Title\ntwo");
  // The old grid must vanish from the preview's own list and from the text view's children; the
  // next check covers the second.
  EXPECT_TRUE(preview.tableWidgets().empty());
  EXPECT_TRUE(widgetsOf<Gtk::Grid>(preview.textView()).empty());
  // Looks up the href at a position, which shows that the new text is tied to the new target and
  // not to the one it replaced.
  EXPECT_EQ(preview.linkAt(findText(preview, "two").start), "https://two.example");
  EXPECT_TRUE(tagCovers(findText(preview, "Title"), "h1"));
  preview.setHtml("");
  EXPECT_EQ(shownText(preview), "");
}

TEST_F(PreviewHtmlTest, ForeignHtmlKeepsItsStructure) {
  PreviewHtml& preview = show(
      "<html><head><title>Page</title><style>p{color:red}</style></head><body>"
      "<div><p>Para <span class=\"x\">span</span></p></div>"
      "<ul><li><p>in item</p></li><li class=\"ql-indent-1\">indented</li></ul>"
      "<ol start=\"4\"><li>four</li><li>five</li></ol>"
      "<p class=\"ql-align-center\">mid</p><pre>\ncode  line\n</pre>"
      "<dl><dt>term</dt><dd>meaning</dd></dl></body></html>");
  // The page title and the style sheet add no text, a paragraph inside a list item adds no line,
  // and numbering starts from the list's `start`. In the preformatted block the inner double space
  // survives, while the line breaks next to its tags add no blank lines.
  EXPECT_EQ(shownText(preview),
            "Para span\n• in item\n• indented\n4. four\n5. five\nmid\ncode  line\nterm\nmeaning");
  // Compares the two margins instead of fixing a pixel value, so the indent step may change
  // without breaking the test.
  EXPECT_GT(leftMarginAt(findText(preview, "• indented")),
            leftMarginAt(findText(preview, "• in item")));
  EXPECT_TRUE(tagCovers(findText(preview, "mid"), html_tag::kCenter));
  // The document's title is not shown but becomes the text view's accessible name.
  EXPECT_EQ(preview.textView().get_accessible()->get_name(), "Page");
}

}  // namespace
}  // namespace zorv::testing
