/*
 * Checks the drop list from its empty states, filters and row actions to the height, order and
 * number of the rows it builds. Tests write drops to the store, bring the list up to date with
 * reload and put a body on the page with showRoot; later changes to the filter or the settings
 * must reach the widgets already there. Since the body builds rows only around the view, a search
 * for row widgets finds the built ones and not the whole list, which matters wherever a test adds
 * many drops.
 */
#include "ui/screens/drop/drop_list_body.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/timestamp.h"
#include "notes/drop_helper_cubit.h"
#include "notes/drop_list_row.h"
#include "storage/store_counts_cubit.h"
#include "structured/drop_text.h"
#include "ui/drop_list/drop_list_support.h"
#include "ui/screens/drop/drop_helper_item.h"
#include "ui/screens/drop/drop_item_trashed.h"
#include "ui/screens/drop/drop_list_drawer.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/screens/drop/drop_text_counts.h"
#include "ui/support/pointer_press.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"

namespace zorv::testing {
namespace {

using Texts = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Compares whole texts; a text that merely contains the wanted one does not count.
bool contains(const Texts& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Takes a point of the steady clock, so a change of the system time cannot distort the result.
double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class DropListBodyTest : public DropListTest {
 protected:
  void showBody() {
    showRoot([] { return Gtk::make_managed<DropListBody>(); });
  }
  // Finds the built rows of live drops. Trashed drops have a widget type of their own, and rows
  // far from the view may have no widget. The pointers should be fetched again after a reload.
  std::vector<DropListItem*> items() { return findAll<DropListItem>(page()); }
};

TEST_F(DropListBodyTest, SaysWhenTheListOrTheTrashIsEmpty) {
  // One body lives through the whole test, so each text has to give way to the next on the same
  // widget.
  showBody();
  EXPECT_EQ(shownTexts(page()), (Texts{"No records yet"}));
  filter().toggleTrash();
  reload();
  EXPECT_EQ(shownTexts(page()), (Texts{"The trash is empty"}));
  filter().toggleTrash();
  addDrop([](DropDoc& drop) { drop.title = "Kept"; });
  reload();
  EXPECT_FALSE(contains(shownTexts(page()), "No records yet"));
  EXPECT_EQ(items().size(), 1u);
}

TEST_F(DropListBodyTest, AFilterThatHidesEveryDropSaysSoAndOffersToShowAll) {
  // Fetched again after the writes that change it, so that a list emptied by the filter can be
  // told from a store without live drops.
  const auto countDrops = [] { blockOn(services().get<StoreCountsCubit<DropDoc>>().fetch()); };
  const DropDoc elsewhere = addDrop([](DropDoc& drop) {
    drop.title = "Elsewhere";
    drop.area = "home";
    drop.tags = TextSet{"idea"};
  });
  countDrops();
  // The drop fails both conditions, having the tag "idea" and no "zz" in its title, so "Show all"
  // must lift both before it can appear.
  filter().setTags({"plan"});
  filter().setSearchText("zz");
  showBody();
  EXPECT_EQ(shownTexts(page()), (Texts{"Nothing matches the filter", "Show all"}));
  // Nothing in the trash: an empty trash, whatever the filter.
  filter().toggleTrash();
  reload();
  EXPECT_EQ(shownTexts(page()), (Texts{"The trash is empty"}));
  filter().toggleTrash();
  reload();

  findNamed<Gtk::Button>(page(), "Show all")->clicked();
  pumpEvents();
  EXPECT_FALSE(filter().state().narrows());
  reload();
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0]->get_accessible()->get_name(), "Elsewhere");

  // The last drop trashed: the list is empty in every area, so there is nothing to show.
  blockOn(drops().put(elsewhere.id, elsewhere.copyWith({.deletedAt = now()})));
  countDrops();
  filter().setArea("work");
  reload();
  EXPECT_EQ(shownTexts(page()), (Texts{"No records yet"}));
}

TEST_F(DropListBodyTest, TrashShowsTrashedRowsThatOpenTheTrashSheet) {
  addDrop([](DropDoc& drop) { drop.title = "Kept"; });
  addDrop([](DropDoc& drop) {
    drop.title = "Thrown";
    // A set deletedAt is what puts a drop in the trash.
    drop.deletedAt = "2025-01-01 00:00:00.000Z";
  });
  filter().toggleTrash();
  reload();
  showBody();
  // The live drop is left out, and the trashed one is not shown as an ordinary row.
  EXPECT_TRUE(items().empty());
  const auto trashed = findAll<DropItemTrashed>(page());
  ASSERT_EQ(trashed.size(), 1u);
  EXPECT_TRUE(contains(shownTexts(*trashed[0]), "Thrown"));
  trashed[0]->clicked();
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
}

TEST_F(DropListBodyTest, ShowsTheAreaOnlyWhenAllAreasAreListed) {
  addDrop([](DropDoc& drop) { drop.title = "Alpha"; });
  addDrop([](DropDoc& drop) {
    drop.title = "Beta";
    drop.area = "home";
  });
  // An empty area stands for all areas.
  filter().setArea("");
  reload();
  showBody();
  ASSERT_EQ(items().size(), 2u);
  // Beta was added last and so comes first. The area follows the title here and is gone once a
  // single area is chosen.
  EXPECT_EQ(shownTexts(*items()[0]), (Texts{"Beta", "home"}));
  EXPECT_EQ(shownTexts(*items()[1]), (Texts{"Alpha", "work"}));
  filter().setArea("work");
  reload();
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(shownTexts(*items()[0]), (Texts{"Alpha"}));
}

TEST_F(DropListBodyTest, LeavesOutAnEmptyTitleAndAnEmptyPreview) {
  addDrop([](DropDoc& drop) {
    drop.title = "";
    // The row leaves this date out: with no other content the preview counts as empty and no text
    // is shown at all.
    drop.occurredOn = "2024-03-05";
  });
  reload();
  showBody();
  ASSERT_EQ(items().size(), 1u);
  DropListItem& item = *items()[0];
  EXPECT_TRUE(shownTexts(item).empty());
  EXPECT_FALSE(findAll<DocTitle>(item).front()->is_visible());
  EXPECT_TRUE(findAll<DocPreview>(item).front()->isEmpty());
  // Nothing is visible to name the row by, so a screen reader gets a fallback name.
  EXPECT_EQ(item.get_accessible()->get_name(), "Untitled drop");
}

TEST_F(DropListBodyTest, HidesTagsWhileTheSettingSaysSo) {
  addDrop([](DropDoc& drop) {
    drop.title = "Tagged";
    drop.body = textBody("Text");
    drop.tags = {"home", "idea"};
  });
  reload();
  showBody();
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(shownTexts(*items()[0]), (Texts{"Tagged", "Text", "#home #idea"}));
  // There is no reload after the toggle, so the row has to follow the setting by itself.
  settings_->toggleHideTags();
  EXPECT_EQ(shownTexts(*items()[0]), (Texts{"Tagged", "Text"}));
}

TEST_F(DropListBodyTest, ClickOpensTheDropAndTheMenuKeyItsActions) {
  const DropDoc drop = addDrop([](DropDoc& d) { d.title = "Open me"; });
  reload();
  acceptDropRoutes();
  showBody();
  ASSERT_EQ(items().size(), 1u);
  gboolean handled = FALSE;
  // GTK emits this signal for the menu key, so the actions can be reached without a pointer.
  g_signal_emit_by_name(items()[0]->gobj(), "popup-menu", &handled);
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
  EXPECT_EQ(findAll<DropTextCounts>(*shell_).size(), 1u);
  // The sheet is closed first, so that the click that follows starts from the plain list.
  shell_->closeSheet();
  pumpEvents();
  items()[0]->clicked();
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/drops/" + drop.id);
}

TEST_F(DropListBodyTest, LongPressOpensTheActionsAndAShortOneTheDrop) {
  const DropDoc drop = addDrop([](DropDoc& d) { d.title = "Pressed"; });
  reload();
  acceptDropRoutes();
  showBody();
  ASSERT_EQ(items().size(), 1u);
  // Held until the long press has fired (a loaded machine may take longer than the usual 500 ms).
  PointerPress press(*items()[0], GDK_BUTTON_PRIMARY);
  // g_get_monotonic_time counts microseconds, so this allows five seconds. The loop ends as soon
  // as the sheet opens, and a press that never fires fails the check below instead of hanging the
  // test.
  const gint64 limit = g_get_monotonic_time() + 5'000'000;
  while (!shell_->sheetOpen() && g_get_monotonic_time() < limit)
    pumpEvents();
  press.release();
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
  // The release that ends a long press must not count as a click, which would have opened the
  // drop.
  EXPECT_EQ(shell_->router().location(), "/");
  shell_->closeSheet();
  pumpEvents();
  // At 50 ms the press is far shorter than the long press and so acts as a click.
  pressOn(*items()[0], GDK_BUTTON_PRIMARY, std::chrono::milliseconds(50));
  EXPECT_FALSE(shell_->sheetOpen());
  EXPECT_EQ(shell_->router().location(), "/drops/" + drop.id);
}

TEST_F(DropListBodyTest, SortableRowOpensItsActionsOnClick) {
  const DropDoc drop = addDrop([](DropDoc& d) { d.title = "Sorted"; });
  // The item is built without a list body around it and shares this constant row.
  const auto row = std::make_shared<const DropListRow>(DropListRow::fromDoc(drop));
  showRoot([row] {
    return Gtk::make_managed<DropListItem>(
        DropListItem::Params{.row = row, .isSortable = true, .flowId = "flow1"});
  });
  // On a sortable row a plain click opens the actions, so the router stays at "/" where an
  // ordinary row would go to the drop.
  dynamic_cast<DropListItem&>(page()).clicked();
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
  EXPECT_NE(findNamed<Gtk::Button>(*shell_, "Remove from the flow"), nullptr);
  EXPECT_EQ(shell_->router().location(), "/");
}

// A delta body of `count` short lines.
std::vector<Json> linesBody(int count) {
  std::vector<Json> ops;
  for (int line = 0; line < count; ++line)
    ops.push_back(Json{{"insert", "Line " + std::to_string(line) + "\n"}});
  return ops;
}

TEST_F(DropListBodyTest, ATileShowsAtMostThreeLinesOfALongDrop) {
  addDrop([](DropDoc& drop) {
    drop.title = "Three";
    drop.body = linesBody(3);
  });
  addDrop([](DropDoc& drop) {
    drop.title = "Long";
    drop.body = linesBody(5000);
  });
  reload();
  showBody();
  DropListItem* three = findNamed<DropListItem>(page(), "Three");
  DropListItem* longer = findNamed<DropListItem>(page(), "Long");
  ASSERT_NE(three, nullptr);
  ASSERT_NE(longer, nullptr);
  // Both titles take one line, so equal heights mean that the 5000 lines take no more room than
  // three.
  EXPECT_EQ(longer->get_allocated_height(), three->get_allocated_height());
  // The description stops after three lines as well, so the long text is cut before it is handed
  // on and not just clipped when drawn.
  EXPECT_EQ(longer->get_accessible()->get_description(), "Line 0\nLine 1\nLine 2");
}

TEST_F(DropListBodyTest, TrashAndReadingListTilesShowAtMostThreeLines) {
  auto three = std::make_shared<DropDoc>(addDrop([](DropDoc& drop) { drop.body = linesBody(3); }));
  auto longer =
      std::make_shared<DropDoc>(addDrop([](DropDoc& drop) { drop.body = linesBody(5000); }));
  // Both tiles of a kind come from the same function, so the length of the body is what differs
  // between them.
  const struct {
    const char* name;
    std::function<Gtk::Widget*(std::shared_ptr<const DropDoc>)> make;
  } kinds[] = {
      {"trashed",
       [](auto drop) {
         return Gtk::make_managed<DropItemTrashed>(
             std::make_shared<const DropListRow>(DropListRow::fromDoc(*drop)),
             dropPreviewText(*drop));
       }},
      {"reading list",
       [](auto drop) {
         return Gtk::make_managed<DropHelperItem>(
             *drop, [] {}, [] {});
       }},
  };
  // Holds the short and the long tile of each kind, in the order of kinds, so that index i names
  // the right kind in a failure. The box owns the widgets; these pointers last as long as the page
  // shows it.
  std::vector<std::pair<Gtk::Widget*, Gtk::Widget*>> tiles;
  showRoot([&] {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    for (const auto& kind : kinds) {
      tiles.emplace_back(kind.make(three), kind.make(longer));
      // With PACK_SHRINK the box hands out no spare height, so the heights compared below are the
      // tiles' own.
      box->pack_start(*tiles.back().first, Gtk::PACK_SHRINK);
      box->pack_start(*tiles.back().second, Gtk::PACK_SHRINK);
    }
    return box;
  });
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i].second->get_allocated_height(), tiles[i].first->get_allocated_height())
        << kinds[i].name;
  }
}

// The top of each built tile, and the space to the next one, in list order.
std::vector<std::pair<int, int>> tileGaps(Gtk::Widget& page) {
  std::vector<Gtk::Allocation> tiles;
  for (DropListItem* item : findAll<DropListItem>(page))
    tiles.push_back(item->get_allocation());
  // Sorting by y makes the result independent of the order in which the widgets are found.
  std::sort(tiles.begin(), tiles.end(),
            [](const auto& a, const auto& b) { return a.get_y() < b.get_y(); });
  std::vector<std::pair<int, int>> gaps;
  // Yields one pair fewer than there are tiles, and none for fewer than two; writing i + 1 on the
  // left keeps an empty list from wrapping below zero. Tiles at y 0 and y 48, the first 40 high,
  // give (0, 8). A negative space would mean an overlap.
  for (std::size_t i = 0; i + 1 < tiles.size(); ++i)
    gaps.emplace_back(tiles[i].get_y(),
                      tiles[i + 1].get_y() - tiles[i].get_y() - tiles[i].get_height());
  return gaps;
}

// The base text size is set on the frame's root by a style sheet, as the theme does for the
// window's width band.
class BaseTextSize {
 public:
  explicit BaseTextSize(Gtk::Widget& root) : css_(Gtk::CssProvider::create()) {
    root.get_style_context()->add_class("zorv-root");
    set(15);
    // The provider applies to the whole screen, but its rule reaches just the root that carries
    // the class and what inherits the font size from it.
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css_,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // Without the removal the rule would stay on the screen and could change the sizes measured in
  // later tests.
  ~BaseTextSize() {
    Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), css_);
  }
  void set(int pixels) {
    // Loading replaces what the provider held before, so one rule is in force at a time and
    // widgets already shown are styled anew.
    css_->load_from_data(".zorv-root { font-size: " + std::to_string(pixels) + "px; }");
  }

 private:
  Glib::RefPtr<Gtk::CssProvider> css_;
};

// A tile's height also changes at the same width: a setting shows a line again, the theme
// restyles the base text size. The tiles below it move with it instead of being overlapped.
TEST_F(DropListBodyTest, TilesThatGrowAtTheSameWidthPushTheOnesBelowDown) {
  for (int i = 0; i < 4; ++i) {
    addDrop([i](DropDoc& drop) {
      drop.title = "Drop " + std::to_string(i);
      drop.body = textBody(
          "A text long enough to wrap onto a second line of the tile once its "
          "letters are large, and then onto a third line as they grow again.");
      drop.tags = {"idea"};
    });
  }
  BaseTextSize textSize(*shell_);
  // The tags are hidden before the body is built, so that showing them again makes every tile
  // grow.
  settings_->toggleHideTags();
  reload();
  showBody();
  const auto first = tileGaps(page());
  ASSERT_EQ(first.size(), 3u);
  // The space between the first two tiles is the measure for all later ones; the changes may move
  // tiles but not alter it.
  const int gap = first.front().second;
  EXPECT_GE(gap, 0);
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"tags shown again", [this] { settings_->toggleHideTags(); }},
      {"larger base text", [&textSize] { textSize.set(22); }},
  };
  // The top of the third tile, the last one that has another below it. It moves down when the
  // tiles above it grow.
  int bottom = first.back().first;
  // The changes add up: the larger text is applied with the tags already shown, and bottom moves
  // along so that each step is compared with the one before.
  for (const auto& change : changes) {
    change.apply();
    pumpEvents();
    const auto gaps = tileGaps(page());
    ASSERT_EQ(gaps.size(), 3u) << change.change;
    // The change made the tiles taller, so the test sees what it means to.
    EXPECT_GT(gaps.back().first, bottom) << change.change;
    bottom = gaps.back().first;
    for (const auto& [top, space] : gaps)
      EXPECT_EQ(space, gap) << change.change << ", tile at " << top;
  }
}

constexpr int kManyDrops = 20'000;
// Set while the fixture is set up and printed with the other timings at the end of the test.
double seedMs = 0;

// Twenty thousand drops in "work" with short texts, written in one batch.
void seedManyDrops(Store<DropDoc>& store) {
  std::vector<std::pair<std::string, Json>> records;
  records.reserve(kManyDrops);
  for (int i = 0; i < kManyDrops; ++i) {
    DropDoc drop = numberedDrop(i);
    drop.body = textBody("Text of drop " + std::to_string(i));
    // Tags go to 6,667 drops, numbers 0, 3 and so on up to 19998, so the rows are not all alike.
    if (i % 3 == 0)
      drop.tags = {"idea"};
    records.emplace_back(drop.id, drop.toJson());
  }
  const auto start = Clock::now();
  // Hands all records to the database under the store's name in a single call; building them is
  // left out of the measured time.
  store.database().putAll(store.name(), records);
  seedMs = millisSince(start);
}

class ManyDropsTest : public DropListTest {
 protected:
  // The seeding goes to the base constructor, so the test body finds the drops already written.
  ManyDropsTest() : DropListTest(seedManyDrops) {}
};

TEST_F(ManyDropsTest, BuildsOnlyTheRowsOnScreen) {
  auto start = Clock::now();
  reload();
  const double reloadMs = millisSince(start);
  ASSERT_EQ(dropList().state().list.size(), static_cast<std::size_t>(kManyDrops));

  start = Clock::now();
  showRoot([] { return Gtk::make_managed<DropListBody>(); });
  const double showMs = millisSince(start);
  const std::size_t built = findAll<DropListItem>(page()).size();
  // The lower bound shows that the view was filled, the upper one that the number of rows does not
  // grow with the list.
  EXPECT_GT(built, 3u);
  EXPECT_LT(built, 60u);
  // Newest first: the first drop written is the last row.
  EXPECT_EQ(findAll<DropListItem>(page()).front()->get_accessible()->get_name(), "Drop 19999");

  auto* scroll = findAll<Gtk::ScrolledWindow>(page()).front();
  const auto adjustment = scroll->get_vadjustment();
  start = Clock::now();
  // Rows met on the way replace the estimated heights, so the end may move a little.
  for (int i = 0; i < 5; ++i) {
    // The furthest an adjustment can go is its upper bound less one page. It is worked out anew in
    // each pass because the upper bound may have moved.
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
    pumpEvents();
  }
  const double scrollMs = millisSince(start);
  EXPECT_LT(findAll<DropListItem>(page()).size(), 60u);
  DropListItem* last = findNamed<DropListItem>(page(), "Drop 0");
  ASSERT_NE(last, nullptr);
  int x = 0;
  int y = 0;
  // Puts the row's top in the coordinates of the scrolled window, so that the two checks below
  // prove that the whole row is in view.
  ASSERT_TRUE(last->translate_coordinates(*scroll, 0, 0, x, y));
  EXPECT_GE(y, 0);
  EXPECT_LE(y + last->get_allocated_height(), scroll->get_allocated_height());
  // The timings are printed and not checked, so a slow machine cannot fail the test.
  std::cout << "[ timing   ] write " << seedMs << " ms, reload " << reloadMs << " ms, show "
            << showMs << " ms (" << built << " rows), scroll to the end " << scrollMs << " ms\n";
}

// The first frame waits only for the rows it shows, each at its place; the rows of the margin
// below come right after it, so that a short scroll finds them built, and the list reads in
// order throughout.
TEST_F(DropListBodyTest, TheFirstFrameBuildsTheRowsInViewAndTheMarginFollows) {
  constexpr int kDrops = 30;
  for (int i = 0; i < kDrops; ++i)
    addDrop([i](DropDoc& drop) { drop.title = "Drop " + std::to_string(i); });
  reload();
  // The built rows from the top, and how many of them lie wholly below the view.
  const auto builtRows = [](Gtk::Widget& body) {
    std::vector<std::pair<int, std::string>> rows;
    int below = 0;
    for (DropListItem* item : findAll<DropListItem>(body)) {
      int x = 0;
      int y = 0;
      EXPECT_TRUE(item->translate_coordinates(body, 0, 0, x, y));
      EXPECT_GE(y, 0) << "a row not allocated";
      // A row counts as below when its top is at or past the lower edge: in a view 400 high, y =
      // 400 counts and y = 399 does not.
      below += y >= body.get_allocated_height() ? 1 : 0;
      rows.emplace_back(y, item->get_accessible()->get_name());
    }
    // Pairs sort by y first, which puts the names in the order seen on screen.
    std::sort(rows.begin(), rows.end());
    Texts names;
    for (const auto& row : rows)
      names.push_back(row.second);
    return std::pair{names, below};
  };
  const auto newestFirst = [](const Texts& names) {
    // With 30 drops the names must run "Drop 29", "Drop 28" and on without a gap. An empty list
    // passes, so the number of rows is checked separately.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] != "Drop " + std::to_string(kDrops - 1 - static_cast<int>(i)))
        return false;
    }
    return true;
  };
  std::optional<std::pair<Texts, int>> firstFrame;
  sigc::connection drawn;
  showRoot([&] {
    auto* body = Gtk::make_managed<DropListBody>();
    // The last argument puts this handler ahead of the widget's own drawing, so the rows are read
    // as they stand when the frame begins. Returning false lets the drawing go on.
    drawn = body->signal_draw().connect(
        [&, body](const Cairo::RefPtr<Cairo::Context>&) {
          // Draws before any row exists are passed over, and once a frame has been taken later
          // ones do not replace it.
          if (!firstFrame && !findAll<DropListItem>(*body).empty())
            firstFrame = builtRows(*body);
          return false;
        },
        false);
    return body;
  });
  // The handler refers to locals of this test, so it is cut off as soon as the first frame has
  // been taken.
  drawn.disconnect();
  ASSERT_TRUE(firstFrame);
  EXPECT_EQ(firstFrame->second, 0) << "rows below the view waited for";
  EXPECT_GT(firstFrame->first.size(), 3u);
  EXPECT_TRUE(newestFirst(firstFrame->first)) << ::testing::PrintToString(firstFrame->first);

  // Read again once showRoot has returned: now rows below the view must exist, yet still fewer
  // than all 30.
  const auto [names, below] = builtRows(page());
  EXPECT_GT(below, 0) << "no margin built after the first frame";
  EXPECT_LT(names.size(), static_cast<std::size_t>(kDrops));
  EXPECT_TRUE(newestFirst(names)) << ::testing::PrintToString(names);
  // The list has not been scrolled, so the first shown row is the newest drop.
  ASSERT_TRUE(dynamic_cast<DropListBody&>(page()).focusFirstShown());
  EXPECT_EQ(dynamic_cast<DropListItem*>(window_->get_focus()),
            findNamed<DropListItem>(page(), "Drop 29"));
}

TEST_F(DropListBodyTest, DrawerCountsTheReadingListOfTheArea) {
  DropDoc drop = addDrop([](DropDoc& d) { d.title = "To read"; });
  auto& helper = services().get<DropHelperCubit>();
  blockOn(helper.reloadList());
  showRoot([] { return Gtk::make_managed<DropListDrawer>([] {}); });
  // Looks the entry up anew on each call and reads its last text, the count. A missing entry gives
  // a readable mismatch instead of a null dereference.
  const auto count = [this] {
    auto* entry = findNamed<Gtk::Button>(page(), "Reading list");
    return entry ? shownTexts(*entry).back() : std::string("no entry");
  };
  EXPECT_EQ(count(), "0");
  drop = drop.copyWith({.readIn = std::vector<std::string>{"work"}});
  blockOn(drops().put(drop.id, drop));
  blockOn(helper.reloadList());
  EXPECT_EQ(count(), "1");
  // The drop still belongs to "work" but is now read in "home", so the count falls back to 0: it
  // goes by readIn and not by the drop's own area.
  drop = drop.copyWith({.readIn = std::vector<std::string>{"home"}});
  blockOn(drops().put(drop.id, drop));
  blockOn(helper.reloadList());
  EXPECT_EQ(count(), "0");
}

}  // namespace
}  // namespace zorv::testing
