// The formatting toolbar: which buttons show at a window width, swiping, and what they do.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include "documents/delta_document.h"
#include "ui/editor/editor_test_support.h"

namespace zorv::testing {
namespace {

// In toolbar order, by accessible name. expectedButtons slices this list and pressedButtons walks
// it, so the order here decides what both return.
const std::vector<std::string> kAllButtons = {
    "Undo",          "Redo",           "Bold",       "Italic",
    "Underline",     "Strike-through", "Link",       "Clear formatting",
    "Numbered list", "Bullet list",    "Check list", "Quote",
    "Code block",    "Header 3"};

// Depth-first search that tests root before its descendants, so found is in tree order. The
// children of a match are searched too.
template <typename T>
void collect(Gtk::Widget& root, std::vector<T*>& found) {
  if (auto* match = dynamic_cast<T*>(&root))
    found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      collect(*child, found);
  }
}

class ToolbarTest : public EditorTest {
 protected:
  ToolbarTest() : EditorTest(true) {}

  // Takes the first grid in tree order; at() throws when the toolbar has none.
  Gtk::Grid& grid() {
    std::vector<Gtk::Grid*> grids;
    collect(*toolbar_, grids);
    return *grids.at(0);
  }
  // The accessible names of the buttons in the grid, left to right.
  std::vector<std::string> shownButtons() {
    // The container's child order need not be the column order, so each name is paired with its
    // column and the pairs are sorted.
    std::vector<std::pair<int, std::string>> columns;
    for (Gtk::Widget* child : grid().get_children()) {
      // Only the child's own visible flag counts, so a button that is merely scrolled out of sight
      // would still be listed.
      if (!child->get_visible())
        continue;
      const int column = grid().child_property_left_attach(*child).get_value();
      columns.emplace_back(column, child->get_accessible()->get_name());
    }
    std::sort(columns.begin(), columns.end());
    std::vector<std::string> names;
    for (const auto& [column, name] : columns)
      names.push_back(name);
    return names;
  }
  // from + count must stay within the 14 names. expectedButtons(4, 10) runs from Underline to
  // Header 3.
  std::vector<std::string> expectedButtons(std::size_t from, std::size_t count) {
    return {kAllButtons.begin() + static_cast<long>(from),
            kAllButtons.begin() + static_cast<long>(from + count)};
  }
  // Finds hidden buttons as well, unlike shownButtons. An unknown name throws, so callers can use
  // the result without a null check.
  Gtk::Button& button(const std::string& name) {
    for (Gtk::Widget* child : grid().get_children()) {
      if (child->get_accessible()->get_name() == name)
        return *dynamic_cast<Gtk::Button*>(child);
    }
    throw std::runtime_error("no button " + name);
  }
  // The names of the pressed format buttons, in toolbar order; each must look and report it.
  std::vector<std::string> pressedButtons() {
    std::vector<std::string> names;
    for (const std::string& name : kAllButtons) {
      // A button that is not a toggle has no pressed state and is passed over.
      auto* toggle = dynamic_cast<Gtk::ToggleButton*>(&button(name));
      if (!toggle || !toggle->get_active())
        continue;
      names.push_back(name);
      EXPECT_TRUE(toggle->get_state_flags() & Gtk::STATE_FLAG_CHECKED) << name;
      // The state set comes with a reference of its own, released below. Either of the two ATK
      // states is accepted as a report of being pressed.
      AtkStateSet* states = atk_object_ref_state_set(toggle->get_accessible()->gobj());
      EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_CHECKED) ||
                  atk_state_set_contains_state(states, ATK_STATE_PRESSED))
          << name;
      g_object_unref(states);
    }
    return names;
  }
  // Searches the whole toolbar and ignores visibility, so tests that depend on the button being
  // shown check get_visible themselves.
  Gtk::Button& moreButton() {
    std::vector<Gtk::Button*> all;
    collect(*toolbar_, all);
    for (Gtk::Button* candidate : all) {
      if (candidate->get_accessible()->get_name() == "More buttons")
        return *candidate;
    }
    throw std::runtime_error("no more button");
  }
  bool hasClass(const char* name) { return toolbar_->get_style_context()->has_class(name); }

  // A quick horizontal pointer drag across the toolbar, as a swipe with a mouse.
  void swipe(int dx) {
    // No-window widgets are placed in their parent's window: events go to that window.
    Gtk::Widget& target = button(shownButtons().at(4));
    // The target is the fifth shown button, so at least five must show. It is looked up on each
    // call because a swipe changes which button has that place.
    GdkWindow* window = target.get_window()->gobj();
    // The allocation is in the coordinates of that same window, so the centre needs no
    // translation: x 200 and width 50 give 225.
    const Gtk::Allocation allocation = target.get_allocation();
    const double x = allocation.get_x() + allocation.get_width() / 2.0;
    const double y = allocation.get_y() + allocation.get_height() / 2.0;
    // Event times are in milliseconds, while g_get_monotonic_time counts microseconds. The motion
    // below takes 5 × 10 ms, so a drag of 150 pixels runs at 3 pixels a millisecond.
    guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    // time is captured by reference, so each event carries the value as it stands when it is sent.
    auto send = [&](GdkEventType type, double at) {
      GdkEvent* event = gdk_event_new(type);
      // GdkEvent is a union, so the fields must be set through the member that matches the event
      // type.
      if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.time = time;
        event->motion.x = at;
        event->motion.y = y;
        event->motion.state = GDK_BUTTON1_MASK;
      } else {
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.time = time;
        event->button.x = at;
        event->button.y = y;
        event->button.button = 1;
        // An event's state tells which buttons were down just before it, so the release carries
        // the mask and the press does not.
        if (type == GDK_BUTTON_RELEASE)
          event->button.state = GDK_BUTTON1_MASK;
      }
      gdk_event_set_device(event, pointerDevice());
      // Unlike gtk_widget_event, this takes the event through GTK's normal dispatch, grabs and
      // propagation included, so a gesture on an ancestor of the button sees it too.
      gtk_main_do_event(event);
      gdk_event_free(event);
    };
    send(GDK_BUTTON_PRESS, x);
    for (int step = 1; step <= 5; ++step) {
      time += 10;
      // Even steps: a dx of -150 gives offsets of -30, -60, -90, -120 and -150. The release then
      // repeats the last position.
      send(GDK_MOTION_NOTIFY, x + dx * step / 5.0);
    }
    time += 5;
    send(GDK_BUTTON_RELEASE, x + dx);
    pumpEvents();
  }
};

TEST_F(ToolbarTest, WideWindowsShowAllFourteenButtonsInOrder) {
  resizeWindow(1200, 720);
  pumpEvents();
  EXPECT_EQ(shownButtons(), kAllButtons);
  EXPECT_FALSE(hasClass("narrow"));
  // The buttons leave 304 pixels for 13 gaps, 23.4 each, and the spacing is the whole part.
  EXPECT_EQ(grid().get_column_spacing(), 23u);  // (1200 - 14 × 64) / 13
  EXPECT_EQ(button("Bold").get_tooltip_text(), "Bold");
  EXPECT_EQ(button("Header 3").get_tooltip_text(), "Header 3");
  // Each button shows a symbolic icon, which GTK recolours for the dark theme.
  for (const std::string& name : kAllButtons) {
    auto* icon = dynamic_cast<Gtk::Image*>(button(name).get_child());
    // Fatal, because the cast gives null for a child that is no image and the next line
    // dereferences it.
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_TRUE(icon->property_icon_name().get_value().raw().ends_with("-symbolic")) << name;
  }
}

TEST_F(ToolbarTest, AtWidth600TenButtonsShowAndASwipeLeftShowsButtons5To14) {
  resizeWindow(600, 720);
  pumpEvents();
  EXPECT_EQ(shownButtons(), expectedButtons(0, 10));
  EXPECT_TRUE(hasClass("narrow"));
  EXPECT_TRUE(hasClass("more-end"));  // the decorated edge is where buttons are hidden
  // The second part is the last ten buttons, not the remaining four: it starts at index 14 - 10 =
  // 4, so Underline to Bullet list are in both parts.
  swipe(-150);
  EXPECT_EQ(shownButtons(), expectedButtons(4, 10));
  EXPECT_TRUE(hasClass("more-start"));
  EXPECT_FALSE(hasClass("more-end"));
  swipe(150);
  EXPECT_EQ(shownButtons(), expectedButtons(0, 10));
  EXPECT_TRUE(hasClass("more-end"));
}

TEST_F(ToolbarTest, ScrollingAndTheArrowButtonAlsoSwitchParts) {
  resizeWindow(400, 720);
  pumpEvents();
  // Seven is half of 14, so here the two parts do not overlap: Undo to Link, then Clear formatting
  // to Header 3.
  EXPECT_EQ(shownButtons(), expectedButtons(0, 7));
  Gtk::Button& arrow = moreButton();
  EXPECT_TRUE(arrow.get_visible());
  // No events are pumped before the next check, so the part has to switch within the click itself.
  arrow.clicked();
  EXPECT_EQ(shownButtons(), expectedButtons(7, 7));

  std::vector<Gtk::ScrolledWindow*> scrollers;
  collect(*toolbar_, scrollers);
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  // The event goes directly to the scroller, so it names the scroller's window and holds a
  // reference that gdk_event_free releases.
  event->scroll.window = GDK_WINDOW(g_object_ref(scrollers.at(0)->get_window()->gobj()));
  // Scrolling up leads back, from the part at index 7 to the one at 0.
  event->scroll.direction = GDK_SCROLL_UP;
  gdk_event_set_device(event, pointerDevice());
  gtk_widget_event(GTK_WIDGET(scrollers.at(0)->gobj()), event);
  gdk_event_free(event);
  EXPECT_EQ(shownButtons(), expectedButtons(0, 7));
}

TEST_F(ToolbarTest, FollowsTheWindowWidth) {
  resizeWindow(600, 720);
  pumpEvents();
  EXPECT_EQ(shownButtons().size(), 10u);
  resizeWindow(900, 720);
  pumpEvents();
  EXPECT_EQ(shownButtons(), kAllButtons);
  // The order of widths matters: the step from all 14 buttons straight down to 450 pixels is where
  // too large a minimum width would show.
  resizeWindow(450, 720);
  pumpEvents();
  EXPECT_EQ(shownButtons().size(), 7u);
  // The toolbar never holds the window wider than it is.
  EXPECT_EQ(window_->get_width(), 450);
}

TEST_F(ToolbarTest, ButtonsFormatTheEditorsSelection) {
  resizeWindow(1200, 720);
  editor_->setDelta(parseJson(R"([{"insert":"word\n"}])"));
  // Covers the four letters and not the newline. The selection has to survive each click, since
  // the next button works on it again.
  select(0, 4);
  button("Bold").clicked();
  button("Italic").clicked();
  button("Underline").clicked();
  button("Strike-through").clicked();
  // The newline stays an op of its own without attributes, as character formats apply to the
  // selected letters alone.
  EXPECT_EQ(editor_->delta().dump(), normalizeDelta(parseJson(R"([{"insert":"word","attributes":
                {"bold":true,"italic":true,"strike":true,"underline":true}},{"insert":"\n"}])"))
                                         .dump());
  // Takes the four character formats off again, so the line buttons start from plain text.
  button("Clear formatting").clicked();
  const std::vector<std::pair<std::string, const char*>> lineButtons = {
      {"Numbered list", R"({"list":"ordered"})"}, {"Bullet list", R"({"list":"bullet"})"},
      {"Check list", R"({"list":"unchecked"})"},  {"Quote", R"({"blockquote":true})"},
      {"Code block", R"({"code-block":true})"},   {"Header 3", R"({"header":3})"}};
  for (const auto& [name, attributes] : lineButtons) {
    button(name).clicked();
    // A line format belongs to the newline, which is op 1 after the text in op 0. The whole
    // attributes object is compared, so each button must replace the format before it, not add to
    // it.
    EXPECT_EQ(editor_->delta()[1]["attributes"].dump(), parseJson(attributes).dump()) << name;
  }
  pumpEvents();
  EXPECT_TRUE(button("Undo").get_sensitive());
  EXPECT_FALSE(button("Redo").get_sensitive());
  // Takes back one step only: the header goes and the code block it had replaced returns.
  button("Undo").clicked();
  pumpEvents();
  EXPECT_TRUE(button("Redo").get_sensitive());
  EXPECT_EQ(editor_->delta()[1]["attributes"].dump(), R"({"code-block":true})");
}

// The names of the format buttons that are pressed, each checked as seen and as reported.

TEST_F(ToolbarTest, FormatButtonsShowTheFormatAtTheCursor) {
  resizeWindow(1200, 720);
  editor_->setDelta(parseJson(R"([{"insert":"plain "},{"insert":"bold","attributes":{"bold":true}},
      {"insert":"\nitem\n","attributes":{}},{"insert":"\n","attributes":{"list":"ordered"}},
      {"insert":"todo"},{"insert":"\n","attributes":{"list":"checked"}},
      {"insert":"head"},{"insert":"\n","attributes":{"header":3}}])"));
  // "plain bold\nitem\n\ntodo\nhead\n": offsets of a character in each.
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {2, {}},               // plain text, a plain line
      {8, {"Bold"}},         // inside bold text
      {6, {}},               // before it: what is typed there is plain
      {10, {"Bold"}},        // right after it: typing goes on in bold
      {17, {"Check list"}},  // a ticked item is a check-list line too
      {22, {"Header 3"}},
  };
  for (const auto& [offset, pressed] : cases) {
    cursorAt(offset);
    pumpEvents();
    EXPECT_EQ(pressedButtons(), pressed) << "at " << offset;
  }
  // A selection reports what all of it has.
  select(6, 10);
  pumpEvents();
  EXPECT_EQ(pressedButtons(), std::vector<std::string>{"Bold"});
  // Adds the plain "ain " to the bold word, and one unformatted stretch is enough to release Bold.
  select(2, 10);
  pumpEvents();
  EXPECT_EQ(pressedButtons(), std::vector<std::string>{});
  // A list line and a toggle without a selection (it applies to the text typed next).
  editor_->setDelta(
      parseJson(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}}])"));
  // The end of "one", just before the newline that carries the list format.
  cursorAt(3);
  pumpEvents();
  EXPECT_EQ(pressedButtons(), std::vector<std::string>{"Numbered list"});
  button("Italic").clicked();
  // Italic comes first because the names follow kAllButtons, not the order of the clicks.
  EXPECT_EQ(pressedButtons(), (std::vector<std::string>{"Italic", "Numbered list"}));
  // A click on a pressed line button takes the format off again.
  button("Numbered list").clicked();
  EXPECT_EQ(pressedButtons(), std::vector<std::string>{"Italic"});
  // Nothing was typed after Italic was pressed, so the toggle has left no trace in the text.
  EXPECT_EQ(editor_->delta().dump(), normalizeDelta(parseJson(R"([{"insert":"one\n"}])")).dump());
}

TEST_F(ToolbarTest, InNarrowWindowsEveryButtonFitsAndTheMoreButtonIsFullSize) {
  // As on the edit page, whose padding leaves the toolbar less than the window's width.
  toolbar_->set_margin_start(8);
  toolbar_->set_margin_end(8);
  for (const int width : {360, 420, 480, 600, 700}) {
    resizeWindow(width, 720);
    pumpEvents();
    // The limits below use the allocated width, which the two margins reduce by 16 pixels: 344 in
    // a window of 360.
    const int toolbarWidth = toolbar_->get_allocated_width();
    Gtk::Button& more = moreButton();
    ASSERT_TRUE(more.get_visible()) << width;
    int moreX = 0;
    int moreY = 0;
    // Positions are converted to the toolbar's coordinates, because an allocation is relative to
    // the widget's window and not to the toolbar.
    more.translate_coordinates(*toolbar_, 0, 0, moreX, moreY);
    const int moreWidth = more.get_allocated_width();
    EXPECT_GE(moreX, 0) << width;
    EXPECT_LE(moreX + moreWidth, toolbarWidth) << width;
    for (const std::string& name : shownButtons()) {
      Gtk::Button& shown = button(name);
      int x = 0;
      int y = 0;
      shown.translate_coordinates(*toolbar_, 0, 0, x, y);
      const int w = shown.get_allocated_width();
      EXPECT_GE(x, 0) << name << " at " << width;
      // Keeps the more button's width free at the right edge: in a toolbar of 344 pixels with a
      // more button of 40, each shown button must end by 304.
      EXPECT_LE(x + w, toolbarWidth - moreWidth) << name << " at " << width;
      EXPECT_GE(w, 36) << name << " at " << width;
      // Checked against each shown button, so it also requires all of them to have one width.
      EXPECT_EQ(moreWidth, w) << "the more button at " << width;
    }
  }
}

}  // namespace
}  // namespace zorv::testing
