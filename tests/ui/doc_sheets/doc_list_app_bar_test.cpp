/*
 * Puts the app bar on screen as the root page of the shell's router and works it with clicks,
 * presses and typed text. The bar and the tests share one DocFilterCubit from the service
 * registry, so a change can go in through a widget and be read from the filter's state, or go in
 * through the filter and be read from icons, labels and tooltips. Queued events are pumped
 * wherever the bar has to be laid out again or a sheet has to open before the next check.
 */
#include "ui/doc_list/doc_list_app_bar.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/in_route.h"
#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/doc_list/select_doc_filter_area_button.h"
#include "ui/doc_list/select_doc_filter_tag_button.h"
#include "ui/doc_sheets/doc_sheets_support.h"
#include "ui/navigate/router.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/sheets/set_tags_modal.h"
#include "ui/sheets/sort_docs_modal.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;

class DocListAppBarTest : public DocSheetsTest {
 protected:
  DocFilterCubit& filter() { return services().get<DocFilterCubit>(); }
  // Shows the bar as the window's page.
  DocListAppBar& showBar() {
    shell_->router().addRoute(routeRoot(), [](const RouteContext&) -> std::optional<RoutePage> {
      auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      // PACK_SHRINK leaves the bar at its own height in the vertical box. If it were allowed to
      // fill the page, the checks against kRowHeight would measure the window instead.
      page->pack_start(*Gtk::make_managed<DocListAppBar>(DocType::drop), Gtk::PACK_SHRINK);
      return RoutePage{.main = page};
    });
    shell_->router().go(routeRoot().path());
    pumpEvents();
    return bar();
  }
  // Searches the shell again on each call, so a test does not hold on to a bar that the router has
  // replaced. at(0) throws when no bar is shown.
  DocListAppBar& bar() { return *findAll<DocListAppBar>(*shell_).at(0); }
  // Returns a count so that a test can also state that a button is absent (0). named() would throw
  // in that case.
  std::size_t countNamed(const std::string& name) {
    return findAllNamed<Gtk::Button>(bar(), name).size();
  }
  // Null when the bar shows no search field, which the narrow layout relies on to tell its two
  // states apart.
  Gtk::Entry* searchField() {
    const auto fields = findAllNamed<Gtk::Entry>(bar(), tr("app.search.query"));
    return fields.empty() ? nullptr : fields.front();
  }
  // Keeps the order in which findAll meets the images, so the expected lists below check the order
  // of the icons as well as their names.
  std::vector<std::string> iconsOf(Gtk::Widget& root) {
    std::vector<std::string> icons;
    for (Gtk::Image* image : findAll<Gtk::Image>(root))
      icons.push_back(image->property_icon_name().get_value());
    return icons;
  }
  std::string labelTextOf(Gtk::Widget& root) { return findAll<Gtk::Label>(root).at(0)->get_text(); }
  // Gives 0 unless the shell itself reports an open sheet, so a sheet widget still in the tree
  // after closing is not counted.
  template <typename T>
  std::size_t openSheets() {
    return shell_->sheetOpen() ? findAll<T>(*shell_).size() : 0;
  }
};

TEST_F(DocListAppBarTest, LayoutFollowsTheWindowWidthTheSearchAndTheTrash) {
  showBar();
  EXPECT_EQ(countNamed(tr("doc.list.trash")), 1u);
  EXPECT_EQ(countNamed(tr("doc.list.sort")), 1u);
  ASSERT_NE(searchField(), nullptr);
  EXPECT_EQ(countNamed(tr("doc.list.openSearch")), 0u);
  EXPECT_EQ(bar().get_height(), DocListAppBar::kRowHeight);

  // At 400 wide there is no room for the trash button or the field. A button that opens the search
  // stands in for the field.
  resizeWindow(400, 720);
  EXPECT_EQ(countNamed(tr("doc.list.trash")), 0u);
  EXPECT_EQ(searchField(), nullptr);
  // The gap before the tag button shrinks with the window: 2 at a width of 400, then 1 at 360.
  EXPECT_EQ(findAll<SelectDocFilterTagButton>(bar()).at(0)->get_margin_start(), 2);
  named<Gtk::Button>(bar(), tr("doc.list.openSearch")).clicked();
  pumpEvents();
  EXPECT_TRUE(filter().state().isSearch);
  // The field takes a second row and the focus.
  ASSERT_NE(searchField(), nullptr);
  EXPECT_TRUE(searchField()->is_focus());
  EXPECT_EQ(bar().get_height(), 2 * DocListAppBar::kRowHeight);
  named<Gtk::Button>(bar(), tr("doc.list.closeSearch")).clicked();
  pumpEvents();
  EXPECT_EQ(searchField(), nullptr);
  EXPECT_EQ(bar().get_height(), DocListAppBar::kRowHeight);

  resizeWindow(360, 720);
  EXPECT_EQ(findAll<SelectDocFilterTagButton>(bar()).at(0)->get_margin_start(), 1);

  // The window is widened again first because the narrow layout has no trash button, and named()
  // would throw.
  resizeWindow(1200, 720);
  named<Gtk::Button>(bar(), tr("doc.list.trash")).clicked();
  pumpEvents();
  EXPECT_TRUE(filter().state().isTrash);
  // In the trash both the trash and the sort button give way to the exit button, and leaving
  // brings the trash button back.
  EXPECT_EQ(countNamed(tr("doc.list.trash")), 0u);
  EXPECT_EQ(countNamed(tr("doc.list.sort")), 0u);
  named<Gtk::Button>(bar(), tr("doc.list.exitTrash")).clicked();
  pumpEvents();
  EXPECT_FALSE(filter().state().isTrash);
  EXPECT_EQ(countNamed(tr("doc.list.trash")), 1u);
}

TEST_F(DocListAppBarTest, TagButtonShowsTheTagsAndALongPressClearsThem) {
  // The third tag, "gamma", stays out of the filter at first. That leaves a switch in the sheet
  // that can be turned on later.
  addDrop({.tags = TextSet{"alpha", "beta", "gamma"}});
  // Has to follow addDrop, which writes to the store alone. Without this step the tags sheet would
  // not know the drop's tags.
  collectAreaTags();
  showBar();
  // The accessible name stays the same while the tooltip changes with the tags, so the button can
  // be found by name at every stage of the test.
  auto tagButton = [this]() -> Gtk::Button& {
    return named<Gtk::Button>(bar(), tr("doc.list.tags"));
  };
  EXPECT_EQ(findAll<Gtk::Label>(tagButton()).size(), 0u);
  EXPECT_EQ(tagButton().get_tooltip_text(), tr("doc.list.tags"));

  filter().setTags(TextSet{"alpha", "beta"});
  pumpEvents();
  const auto badges = findAll<Gtk::Label>(tagButton());
  ASSERT_EQ(badges.size(), 1u);
  // The badge shows how many tags are set, here "alpha" and "beta", so "2". The tooltip lists
  // them, one on each line.
  EXPECT_EQ(badges[0]->get_text(), "2");
  EXPECT_EQ(tagButton().get_tooltip_text(), "#alpha\n#beta");

  pressOn(tagButton(), GDK_BUTTON_PRIMARY, 900ms);
  EXPECT_TRUE(filter().state().tags.empty());
  // The long press is no tap: the tags sheet stays shut.
  EXPECT_EQ(openSheets<SetTagsModal>(), 0u);
  EXPECT_TRUE(findAll<Gtk::Label>(tagButton()).empty());

  // A tap opens the sheet over the filter's tags, where no tag is added, and each change counts.
  tagButton().clicked();
  pumpEvents();
  ASSERT_EQ(openSheets<SetTagsModal>(), 1u);
  auto& sheet = *findAll<SetTagsModal>(*shell_).at(0);
  EXPECT_TRUE(findAll<Gtk::Entry>(sheet).empty());
  // The long press emptied the filter, so the set grows from nothing: first {gamma}, then {gamma,
  // beta}. Nothing is pumped in between, so the switch has to reach the filter at once.
  named<Gtk::Switch>(sheet, "gamma").set_active(true);
  EXPECT_EQ(filter().state().tags, TextSet{"gamma"});
  named<Gtk::Switch>(sheet, "beta").set_active(true);
  EXPECT_EQ(filter().state().tags, (TextSet{"gamma", "beta"}));
  EXPECT_TRUE(shell_->sheetOpen());
}

TEST_F(DocListAppBarTest, SearchFieldSendsLowerCasedTextAndClears) {
  // Set before the bar is built, to show that a bar created during a search starts with the text
  // filled in and the focus in the field.
  filter().setSearchText("start");
  showBar();
  // The reference is used up to the last line, so the bar must keep this very field while the
  // filter changes. A replaced field would lose the cursor in the middle of typing.
  Gtk::Entry& field = *searchField();
  EXPECT_EQ(field.get_text(), "start");
  EXPECT_TRUE(field.is_focus());

  field.set_text("HeLLo WÖRLD");
  // The filter gets "hello wörld" while the field keeps the capitals as typed. Writing the
  // filter's text back would change the letters under the user's cursor. The Ö shows that
  // lower-casing reaches beyond ASCII.
  EXPECT_EQ(filter().state().searchText, "hello wörld");
  EXPECT_EQ(field.get_text(), "HeLLo WÖRLD");
  EXPECT_EQ(field.get_icon_name(Gtk::ENTRY_ICON_SECONDARY), "edit-clear-symbolic");

  // Emits GTK's own signal for a click on the icon at the end of the field. The event argument is
  // null because no real pointer event exists here.
  g_signal_emit_by_name(field.gobj(), "icon-release", GTK_ENTRY_ICON_SECONDARY, nullptr);
  EXPECT_EQ(field.get_text(), "");
  EXPECT_EQ(filter().state().searchText, "");
  EXPECT_EQ(field.get_icon_name(Gtk::ENTRY_ICON_SECONDARY), "");

  // Ctrl+F lands here.
  named<Gtk::Button>(bar(), tr("doc.list.sort")).grab_focus();
  // The focus is on the sort button at this point. Without that detour the next check would pass
  // even if focusSearch() did nothing.
  bar().focusSearch();
  EXPECT_TRUE(field.is_focus());
}

TEST_F(DocListAppBarTest, AreaButtonShowsTheAreaAndTheDateConditionAndChoosesTheArea) {
  addDrop({.area = "home"});
  collectAreaTags();
  // An empty area means that every area is shown. The button then reads "~" and has the grid icon.
  filter().setArea("");
  showBar();
  // Found by its type because its accessible name contains the area and changes during the test.
  auto areaButton = [this]() -> Gtk::Button& {
    return *findAll<Gtk::Button>(*findAll<SelectDocFilterAreaButton>(bar()).at(0)).at(0);
  };
  EXPECT_EQ(areaButton().get_accessible()->get_name(), tr("doc.list.area", {{"area", "~"}}));
  EXPECT_EQ(iconsOf(areaButton()), std::vector<std::string>{"view-grid-symbolic"});

  filter().setArea("work");
  pumpEvents();
  EXPECT_EQ(iconsOf(areaButton()), std::vector<std::string>{"video-display-symbolic"});
  EXPECT_EQ(labelTextOf(areaButton()), "work");

  // A right click (the long press of a mouse) steps the date condition.
  pressOn(areaButton(), GDK_BUTTON_SECONDARY, 50ms);
  // Two steps are taken in this test: the first sets the condition to true, the second to false,
  // each with its own icon. A short right click and a long primary press do the same thing.
  EXPECT_EQ(filter().state().isOccurred, true);
  EXPECT_EQ(iconsOf(areaButton()), std::vector<std::string>{"x-office-calendar-symbolic"});
  pressOn(areaButton(), GDK_BUTTON_PRIMARY, 900ms);
  EXPECT_EQ(filter().state().isOccurred, false);
  EXPECT_EQ(iconsOf(areaButton()), std::vector<std::string>{"task-past-due-symbolic"});
  EXPECT_EQ(openSheets<SetAreaModal>(), 0u);

  areaButton().clicked();
  pumpEvents();
  // ASSERT, because the next line takes the first sheet and would throw without one.
  ASSERT_EQ(openSheets<SetAreaModal>(), 1u);
  auto& sheet = *findAll<SetAreaModal>(*shell_).at(0);
  // With counts, and with the row for every area.
  std::vector<std::string> names;
  for (Gtk::Button* button : findAll<Gtk::Button>(sheet))
    names.push_back(button->get_accessible()->get_name());
  EXPECT_NE(std::find(names.begin(), names.end(), "home: 1"), names.end());
  // rfind with position 0 matches only at the start of the name, so this accepts any count after
  // "~: ". The "home" row above is checked with its exact count, 1 for the one drop added.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const std::string& name) { return name.rfind("~: ", 0) == 0; }));
  // Choosing an area finishes the task, so this sheet closes itself, unlike the tags sheet, which
  // stays open for more changes.
  named<Gtk::Button>(sheet, "home: 1").clicked();
  pumpEvents();
  EXPECT_EQ(filter().state().area, "home");
  EXPECT_FALSE(shell_->sheetOpen());
  EXPECT_EQ(labelTextOf(areaButton()), "home");
}

TEST_F(DocListAppBarTest, SortButtonShowsTheSortTogglesTheOrderAndOpensTheSheet) {
  // Sets field and direction up front, so the expected icons do not depend on the default sort.
  filter().setSort(SortField::title, true);
  showBar();
  auto sortButton = [this]() -> Gtk::Button& {
    return named<Gtk::Button>(bar(), tr("doc.list.sort"));
  };
  // The first icon is the direction and the second the field. The long press below must swap the
  // first and leave the second alone.
  EXPECT_EQ(iconsOf(sortButton()), (std::vector<std::string>{"view-sort-ascending-symbolic",
                                                             "format-text-plaintext-symbolic"}));
  pressOn(sortButton(), GDK_BUTTON_PRIMARY, 900ms);
  EXPECT_FALSE(filter().state().sortAsc);
  EXPECT_EQ(iconsOf(sortButton()), (std::vector<std::string>{"view-sort-descending-symbolic",
                                                             "format-text-plaintext-symbolic"}));
  EXPECT_EQ(openSheets<SortDocsModal>(), 0u);
  sortButton().clicked();
  pumpEvents();
  EXPECT_EQ(openSheets<SortDocsModal>(), 1u);
}

}  // namespace
}  // namespace zorv::testing
