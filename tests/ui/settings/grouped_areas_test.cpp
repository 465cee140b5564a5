/*
 * Exercises the grouping of areas from the pure tab reordering up to the whole screen. Pages and
 * tabs work on two shared cubits that the fixture registers as services: a flipped switch is saved
 * to the groups after a delay, and a change in either cubit flows back into the rows, icons and
 * tab order. Time is driven by a manual scheduler, so a delay passes only when a test advances it.
 */
#include <gtkmm/image.h>
#include <gtkmm/switch.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/service_registry.h"
#include "storage/areas_cubit.h"
#include "storage/grouped_areas_cubit.h"
#include "ui/screens/settings/area_group_tab.h"
#include "ui/screens/settings/area_group_tabs.h"
#include "ui/screens/settings/grouped_areas_page.h"
#include "ui/screens/settings/grouped_areas_screen.h"
#include "ui/settings/settings_test_support.h"
#include "ui/support/gui_fixture.h"

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;
using Groups = std::vector<AreasGroup>;
using Texts = std::vector<std::string>;

constexpr AreasGroup book = AreasGroup::book;
constexpr AreasGroup poem = AreasGroup::poem;
constexpr AreasGroup star = AreasGroup::star;
constexpr AreasGroup work = AreasGroup::work;
constexpr AreasGroup home = AreasGroup::home;

TEST(MoveTab, TakesTheTabOutAndPutsItWhereTheTargetWas) {
  struct Case {
    std::size_t from;
    std::size_t to;
    Groups expected;
  };
  const Groups order = {book, poem, star, work, home};
  // The target index counts in the list after removal. For 0 -> 2, taking out `book` leaves poem,
  // star, work, home, and inserting at 2 gives poem, star, book, work, home. Equal indexes, or an
  // index of 5 in a list of five, leave the order as it was.
  for (const Case& c : std::vector<Case>{
           {2, 0, {star, book, poem, work, home}},
           {0, 2, {poem, star, book, work, home}},
           {4, 1, {book, home, poem, star, work}},
           {1, 4, {book, star, work, home, poem}},
           {3, 3, order},
           {5, 0, order},
           {0, 5, order},
       })
    EXPECT_EQ(moveTab(order, c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

// Switch rows of a page: the area texts in row order and whether each switch is on.
struct Rows {
  // Runs parallel to `on`: entry i of both describes the same row.
  Texts areas;
  std::vector<bool> on;
  bool operator==(const Rows&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, for example
// "zeta+ alpha- ". It must stay in the namespace of Rows.
void PrintTo(const Rows& rows, std::ostream* out) {
  for (std::size_t i = 0; i < rows.areas.size(); ++i)
    *out << rows.areas[i] << (rows.on[i] ? "+ " : "- ");
}

class GroupedAreasTest : public GuiTest {
 protected:
  // Members are initialized before this body runs, so both cubits exist and the manual scheduler
  // was installed ahead of them. Pages and screens must be built after this point to find the
  // services.
  GroupedAreasTest() {
    services().registerSingleton(areas_);
    services().registerSingleton(groups_);
    groupChanges_ = groups_->listen([this](const GroupedAreas&) { ++saves_; });
  }

  static Rows rowsOf(Gtk::Widget& page) {
    Rows rows;
    // Pairs labels and switches purely by their order, so it depends on each row having one label
    // and one switch.
    rows.areas = labelTexts(page);
    for (Gtk::Switch* toggle : findAll<Gtk::Switch>(page))
      rows.on.push_back(toggle->get_active());
    return rows;
  }
  // What the user's click on the switch of `area` ends in (activation animates first).
  static void flip(Gtk::Widget& page, const std::string& area) {
    // Switches are matched by accessible name, which is the area's text. A missing area throws, so
    // a misspelled name cannot pass as a flip without effect.
    for (Gtk::Switch* toggle : findAll<Gtk::Switch>(page)) {
      if (toggle->get_accessible()->get_name() == area) {
        toggle->set_active(!toggle->get_active());
        return;
      }
    }
    throw std::runtime_error("no switch for " + area);
  }
  static Groups tabOrder(Gtk::Widget& screen) {
    Groups order;
    for (AreaGroupTab* tab : findAll<AreaGroupTab>(screen))
      order.push_back(tab->group());
    return order;
  }
  static AreaGroupTab& tabOf(Gtk::Widget& screen, AreasGroup group) {
    for (AreaGroupTab* tab : findAll<AreaGroupTab>(screen)) {
      if (tab->group() == group)
        return *tab;
    }
    throw std::runtime_error("no tab");
  }
  static std::string visiblePage(Gtk::Widget& screen) {
    return findAll<Gtk::Stack>(screen).at(0)->get_visible_child_name();
  }

  // The debouncer of a page takes the scheduler that is current when the page is built.
  ManualScheduler scheduler_;
  // Declared after scheduler_, so it is constructed later and destroyed earlier; the scheduler
  // outlives its time as the current one.
  ScopedScheduler scoped_{scheduler_};
  std::shared_ptr<AreasCubit> areas_ = std::make_shared<AreasCubit>(*appBox_);
  std::shared_ptr<GroupedAreasCubit> groups_ = std::make_shared<GroupedAreasCubit>(*appBox_);
  // Counts every change of the groups, including those a test makes itself, which is why tests set
  // it to 0 after preparing their data.
  int saves_ = 0;
  // Declared last and so destroyed first, while the counter its callback touches still exists.
  Subscription groupChanges_;
};

TEST_F(GroupedAreasTest, PageSavesTheWholeSelectionOnce400msAfterTheLastFlip) {
  areas_->setList({"zeta", "Alpha", "mid", "beta", "дом"});
  groups_->setList(work, {"zeta", "gone"});
  saves_ = 0;
  GroupedAreasPage page(work);
  // Selected areas come first, then the others, each part sorted. "Alpha" is shown in lower case,
  // "area" has a row although the list does not name it, and "gone" has none because it is not a
  // known area.
  const Rows before{{"zeta", "alpha", "area", "beta", "mid", "дом"},
                    {true, false, false, false, false, false}};
  EXPECT_EQ(rowsOf(page), before);

  // The flips fall at 0, 300 and 600 ms, and each restarts the 400 ms wait. At 999 ms nothing is
  // saved yet; the final millisecond reaches 1000 and saves all three at once.
  flip(page, "alpha");
  scheduler_.advance(300ms);
  flip(page, "zeta");
  scheduler_.advance(300ms);
  flip(page, "mid");
  scheduler_.advance(399ms);
  EXPECT_EQ(saves_, 0);
  // The switches show the new selection; the rows keep their places until it is saved.
  EXPECT_EQ(rowsOf(page), (Rows{before.areas, {false, true, false, false, true, false}}));

  scheduler_.advance(1ms);
  EXPECT_EQ(saves_, 1);
  // An area that is no longer known stays in its group.
  EXPECT_EQ(groups_->state().getBy(work), (Texts{"alpha", "gone", "mid"}));
  // Saving re-sorts the rows: "alpha" and "mid" move to the top, and "zeta" drops back among the
  // unselected ones.
  EXPECT_EQ(rowsOf(page), (Rows{{"alpha", "mid", "area", "beta", "zeta", "дом"},
                                {true, true, false, false, false, false}}));
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(GroupedAreasTest, PageFollowsSavedGroupsAndKnownAreasFromElsewhere) {
  areas_->setList({"beta", "alpha"});
  GroupedAreasPage page(home);
  GroupedAreasPage other(star);
  EXPECT_EQ(rowsOf(page), (Rows{{"alpha", "area", "beta"}, {false, false, false}}));

  groups_->setList(home, {"beta"});
  EXPECT_EQ(rowsOf(page), (Rows{{"beta", "alpha", "area"}, {true, false, false}}));
  // Both pages hear of the same change, but this one shows another group and must not move.
  EXPECT_EQ(rowsOf(other), (Rows{{"alpha", "area", "beta"}, {false, false, false}}));

  areas_->setList({"beta", "alpha", "gamma"});
  EXPECT_EQ(rowsOf(page), (Rows{{"beta", "alpha", "area", "gamma"}, {true, false, false, false}}));

  // A flip on one page is saved for that group only.
  flip(other, "gamma");
  scheduler_.advance(400ms);
  EXPECT_EQ(groups_->state().getBy(star), Texts{"gamma"});
  EXPECT_EQ(groups_->state().getBy(home), Texts{"beta"});
  EXPECT_EQ(rowsOf(page), (Rows{{"beta", "alpha", "area", "gamma"}, {true, false, false, false}}));
}

TEST_F(GroupedAreasTest, PageLeftBeforeTheDelayStillSavesItsChange) {
  areas_->setList({"alpha"});
  {
    GroupedAreasScreen screen;
    GroupedAreasPage& page = *findAll<GroupedAreasPage>(screen).at(0);
    // The scheduler is never advanced here, so the save can only come from tearing down the screen
    // with the flip still pending. The timer has to go as well, or it would outlive its page.
    flip(page, "alpha");
  }
  EXPECT_EQ(groups_->state().getBy(book), Texts{"alpha"});
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(GroupedAreasTest, WithoutKnownAreasEveryPageIsEmpty) {
  GroupedAreasScreen screen;
  const auto pages = findAll<GroupedAreasPage>(screen);
  ASSERT_EQ(pages.size(), 5u);
  // Even the "area" row, present on pages with known areas, is absent when there are none.
  for (GroupedAreasPage* page : pages)
    EXPECT_TRUE(findAll<Gtk::Switch>(*page).empty());
}

TEST_F(GroupedAreasTest, TabsSelectPagesAndKeepTheSelectionWhenReordered) {
  areas_->setList({"alpha"});
  groups_->setList(poem, {"alpha"});
  GroupedAreasScreen screen;
  EXPECT_EQ(tabOrder(screen), (Groups{book, poem, star, work, home}));
  EXPECT_EQ(visiblePage(screen), "book");
  EXPECT_TRUE(tabOf(screen, book).get_active());
  const auto iconOf = [&](AreasGroup group) {
    return std::string(
        findAll<Gtk::Image>(tabOf(screen, group)).at(0)->property_icon_name().get_value());
  };
  // The second argument selects the icon variant for a group that has areas: `poem` holds one,
  // `book` is still empty.
  EXPECT_EQ(iconOf(poem), getAreasGroupIcon(poem, true));
  EXPECT_EQ(iconOf(book), getAreasGroupIcon(book, false));
  EXPECT_EQ(tabOf(screen, star).get_accessible()->get_name(), "Star");

  tabOf(screen, star).clicked();
  EXPECT_EQ(visiblePage(screen), "star");
  EXPECT_FALSE(tabOf(screen, book).get_active());

  // Dropping the fourth tab on the first.
  AreaGroupTabs& tabs = *findAll<AreaGroupTabs>(screen).at(0);
  // Tabs are named by group, not by index; here this amounts to moving index 3 to index 0. The new
  // order goes to the cubit as well as to the screen.
  tabs.move(work, book);
  EXPECT_EQ(groups_->state().order(), (Groups{work, book, poem, star, home}));
  EXPECT_EQ(tabOrder(screen), (Groups{work, book, poem, star, home}));
  saves_ = 0;
  // Dropping a tab on itself must not cause a save.
  tabs.move(poem, poem);
  EXPECT_EQ(saves_, 0);

  // An order set from outside moves `star` from index 3 to index 1. The selection follows the
  // group, so the same page stays visible.
  groups_->setOrder({home, star, book, poem, work});
  EXPECT_EQ(tabOrder(screen), (Groups{home, star, book, poem, work}));
  EXPECT_EQ(tabs.selected(), star);
  EXPECT_TRUE(tabOf(screen, star).get_active());
  EXPECT_EQ(visiblePage(screen), "star");

  // Giving `book` its first area switches its icon without rebuilding the screen.
  groups_->setList(book, {"alpha"});
  EXPECT_EQ(iconOf(book), getAreasGroupIcon(book, true));
}

TEST_F(GroupedAreasTest, NarrowWindowPutsTheIconAboveTheText) {
  GroupedAreasScreen screen;
  const auto orientation = [&] {
    return findAll<Gtk::Box>(tabOf(screen, home)).at(0)->get_orientation();
  };
  EXPECT_EQ(orientation(), Gtk::ORIENTATION_HORIZONTAL);
  // Together with the 480 below this brackets the switch-over: 400 pixels is narrow, 480 is
  // already wide enough.
  resizeWindow(400, 720);
  EXPECT_EQ(orientation(), Gtk::ORIENTATION_VERTICAL);
  resizeWindow(480, 720);
  EXPECT_EQ(orientation(), Gtk::ORIENTATION_HORIZONTAL);
}

}  // namespace
}  // namespace zorv::testing
