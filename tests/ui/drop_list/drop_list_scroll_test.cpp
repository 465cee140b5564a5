#include <gtkmm/layout.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/drop_list/drop_list_support.h"
#include "ui/screens/drop/drop_list_body.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/support/pointer_press.h"

namespace zorv::testing {
namespace {

constexpr int kDrops = 300;

// The drops written before the application starts: "Drop 0" to "Drop 299" in "work", of three
// heights; the list shows the newest first.
std::vector<DropDoc> seeded;

void seedDrops(Store<DropDoc>& store) {
  seeded.clear();
  std::vector<std::pair<std::string, Json>> records;
  for (int i = 0; i < kDrops; ++i) {
    DropDoc drop = numberedDrop(i);
    if (i % 3 != 0)
      drop.body = textBody("Text of drop " + std::to_string(i));
    if (i % 3 == 2)
      drop.tags = {"idea"};
    records.emplace_back(drop.id, drop.toJson());
    seeded.push_back(std::move(drop));
  }
  store.database().putAll(store.name(), records);
}

// Turns the mouse wheel by one click over the layout, as a discrete or a smooth scroll event.
void turnWheel(Gtk::Layout& layout, bool down, bool smooth) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(layout.get_bin_window()->gobj()));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = 100;
  event->scroll.y = layout.get_vadjustment()->get_value() + 100;
  if (smooth) {
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_y = down ? 1 : -1;
  } else {
    event->scroll.direction = down ? GDK_SCROLL_DOWN : GDK_SCROLL_UP;
  }
  deliverPointerEvent(event);
}

class DropListScrollTest : public DropListTest {
 protected:
  DropListScrollTest() : DropListTest(seedDrops) {
    // Scrolls land at once, so each check sees where the event took the view however slowly
    // the frames come.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  }
  ~DropListScrollTest() override {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  }

  // Shows the list with overlay scroll bars or classic ones (as "always show scroll bars" or
  // GTK_OVERLAY_SCROLLING=0 give).
  void showBody(bool overlayScrolling) {
    showRoot([] { return Gtk::make_managed<DropListBody>(); });
    scroll().set_overlay_scrolling(overlayScrolling);
    pumpEvents();
  }
  Gtk::ScrolledWindow& scroll() { return *findAll<Gtk::ScrolledWindow>(page()).front(); }
  Gtk::Layout& layout() { return *findAll<Gtk::Layout>(page()).front(); }
  double top() { return scroll().get_vadjustment()->get_value(); }

  // Lets the view come to rest.
  void settle() {
    for (int i = 0; i < 100; ++i) {
      const double before = top();
      pumpEvents();
      if (top() == before)
        return;
    }
  }

  // The row that has the keyboard focus, or null.
  DropListItem* focusedRow() { return dynamic_cast<DropListItem*>(window_->get_focus()); }

  // Whether the widget lies wholly within the view.
  bool inView(Gtk::Widget& widget) {
    int x = 0;
    int y = 0;
    return widget.translate_coordinates(scroll(), 0, 0, x, y) && y >= 0 &&
           y + widget.get_allocated_height() <= scroll().get_allocated_height();
  }

  // The row's place in the list.
  static int position(DropListItem& row) {
    return kDrops - 1 - std::stoi(row.get_accessible()->get_name().substr(5));
  }

  // Expects the focus on the row at list position `at`, wholly in view.
  void expectFocusOn(int at, const std::string& after) {
    DropListItem* row = focusedRow();
    ASSERT_NE(row, nullptr) << after;
    EXPECT_EQ(position(*row), at) << after;
    EXPECT_TRUE(inView(*row)) << after;
  }
  void expectFocusInView(const std::string& after) {
    DropListItem* row = focusedRow();
    ASSERT_NE(row, nullptr) << after;
    EXPECT_TRUE(inView(*row)) << after;
  }
};

TEST_F(DropListScrollTest, EachWheelClickMovesTheListByOneStep) {
  const struct {
    const char* name;
    bool overlayScrolling;
    bool smooth;
  } cases[] = {
      {"classic scroll bars, wheel clicks", false, false},
      {"classic scroll bars, smooth deltas", false, true},
      {"overlay scroll bars, wheel clicks", true, false},
      {"overlay scroll bars, smooth deltas", true, true},
  };
  for (const auto& c : cases) {
    showBody(c.overlayScrolling);
    // GTK's wheel step for the page size.
    const double step = std::pow(scroll().get_vadjustment()->get_page_size(), 2.0 / 3.0);
    for (int click = 1; click <= 5; ++click) {
      turnWheel(layout(), true, c.smooth);
      settle();
      EXPECT_NEAR(top(), click * step, 1) << c.name << ", click " << click << " down";
    }
    for (int click = 4; click >= 0; --click) {
      turnWheel(layout(), false, c.smooth);
      settle();
      EXPECT_NEAR(top(), click * step, 1) << c.name << ", click " << 5 - click << " up";
    }
  }
}

TEST_F(DropListScrollTest, PagingAndArrowKeysMoveTheViewAndTheFocusThroughALongList) {
  showBody(true);
  DropListItem* first = findNamed<DropListItem>(page(), "Drop 299");
  ASSERT_NE(first, nullptr);
  first->grab_focus();
  pumpEvents();
  for (int press = 1; press <= 5; ++press) {
    const double before = top();
    pressKey(*window_, GDK_KEY_Page_Down);
    settle();
    EXPECT_GT(top(), before + scroll().get_allocated_height() / 2) << "Page Down " << press;
    expectFocusInView("Page Down " + std::to_string(press));
  }
  // The arrow keys go on from the row the pages led to, past the rows built around the view.
  ASSERT_NE(focusedRow(), nullptr);
  const int paged = position(*focusedRow());
  constexpr int kSteps = 15;
  for (int press = 1; press <= kSteps; ++press) {
    pressKey(*window_, GDK_KEY_Down);
    settle();
    expectFocusOn(paged + press, "Down " + std::to_string(press));
  }
  for (int press = 1; press <= kSteps; ++press) {
    pressKey(*window_, GDK_KEY_Up);
    settle();
    expectFocusOn(paged + kSteps - press, "Up " + std::to_string(press));
  }
  // The arrows left the view a little lower than the pages did.
  int pagesUp = 0;
  while (top() > 0 && pagesUp < 8) {
    const double before = top();
    pressKey(*window_, GDK_KEY_Page_Up);
    settle();
    ++pagesUp;
    EXPECT_LT(top(), before) << "Page Up " << pagesUp;
    expectFocusInView("Page Up " + std::to_string(pagesUp));
  }
  EXPECT_EQ(top(), 0);
  EXPECT_GE(pagesUp, 5);
  expectFocusOn(0, "paging back");

  pressKey(*window_, GDK_KEY_End);
  settle();
  expectFocusOn(kDrops - 1, "End");
  pressKey(*window_, GDK_KEY_Page_Down);
  settle();
  expectFocusOn(kDrops - 1, "Page Down at the end");
  pressKey(*window_, GDK_KEY_Home);
  settle();
  EXPECT_EQ(top(), 0);
  expectFocusOn(0, "Home");
}

// A changed drop gets a new row, here at the top: the focus follows the drop to it rather than
// leaving the list.
TEST_F(DropListScrollTest, AFocusedRowRebuiltByAReloadPassesTheFocusOn) {
  showBody(true);
  DropListItem* second = findNamed<DropListItem>(page(), "Drop 298");
  ASSERT_NE(second, nullptr);
  second->grab_focus();
  DropDoc changed = seeded[kDrops - 2];
  changed.updatedAt = formatTimestamp(kFirstMoment + kDrops * std::int64_t{1'000'000});
  blockOn(drops().put(changed.id, changed));
  reload();
  DropListItem* row = focusedRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->get_accessible()->get_name(), "Drop 298");
  EXPECT_TRUE(inView(*row));
}

// The update after a save rebuilds only the tile of the changed drop, even one whose change time
// stayed the same; the other tiles, the view and the focus stay as they were.
TEST_F(DropListScrollTest, AnUpdateRebuildsOnlyTheChangedTile) {
  showBody(true);
  scroll().get_vadjustment()->set_value(3000);
  settle();
  std::vector<DropListItem*> shown;
  std::map<std::string, DropListItem*> built;
  for (DropListItem* row : findAll<DropListItem>(page())) {
    built.emplace(row->get_accessible()->get_name(), row);
    if (inView(*row))
      shown.push_back(row);
  }
  ASSERT_GE(shown.size(), 2u);
  DropListItem* focused = shown[0];
  focused->grab_focus();
  pumpEvents();
  const std::string changedName = shown[1]->get_accessible()->get_name();
  DropDoc changed = seeded[std::stoi(changedName.substr(5))];
  changed.title = "Changed";
  blockOn(drops().put(changed.id, changed));
  const double before = top();

  dropList().updateList({changed.id});
  settle();
  DropListItem* rebuilt = findNamed<DropListItem>(page(), "Changed");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(inView(*rebuilt));
  EXPECT_EQ(findNamed<DropListItem>(page(), changedName), nullptr);
  std::size_t kept = 0;
  for (DropListItem* row : findAll<DropListItem>(page())) {
    const auto same = built.find(row->get_accessible()->get_name());
    if (same != built.end()) {
      EXPECT_EQ(row, same->second) << same->first;
      ++kept;
    }
  }
  EXPECT_EQ(kept, built.size() - 1);
  EXPECT_EQ(top(), before);
  EXPECT_EQ(focusedRow(), focused);
}

}  // namespace
}  // namespace zorv::testing
