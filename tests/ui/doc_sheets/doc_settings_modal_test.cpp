/*
 * Opens the settings sheet on a drop that was stored and then loaded into DropEditCubit, and
 * checks the path from the sheet through that editor to the store. Switches and the tags sheet
 * change the editor's state and leave the sheet open, while choosing an area, resetting the date
 * or moving to the trash closes it. Results are read from the editor's state, from the stored drop
 * or from the router's stack.
 */
#include "ui/sheets/doc_settings_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/in_route.h"
#include "app/translations.h"
#include "documents/date_helpers.h"
#include "documents/json.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "ui/doc_sheets/doc_sheets_support.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/router.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/sheets/set_tags_modal.h"
#include "ui/widgets/list_tile_tooltip.h"

namespace zorv::testing {
namespace {

class DocSettingsModalTest : public DocSheetsTest {
 protected:
  DropEditCubit& editor() { return services().get<DropEditCubit>(); }
  // The load has to finish before the sheet is made: forDrop() takes no drop, so the sheet shows
  // whichever one the editor holds.
  DocSettingsModal& open(const DropDoc& drop) {
    EXPECT_TRUE(blockOn(editor().load(drop.id)));
    auto* sheet = DocSettingsModal::forDrop();
    openBottomSheet(sheet);
    pumpEvents();
    return *sheet;
  }
};

TEST_F(DocSettingsModalTest, ShowsCountsOfThePlainTextAndTheTimes) {
  // The text is split over three inserts with different formatting, so the counts must come from
  // the joined text. Characters: 18 in "Hello, wide world!", 6 in "Second" and 18 in " line —
  // ünïcode 42" make 42. Words: 3 in the first line and 4 in the second make 7, because the lone
  // dash is not a word.
  const DropDoc drop = addDrop({
      .body = std::vector<Json>{Json{{"insert", "Hello, wide world!\r\n"}},
                                Json{{"insert", "Second"}, {"attributes", {{"bold", true}}}},
                                Json{{"insert", " line — ünïcode 42\n"}}},
      .title = "Counted",
  });
  DocSettingsModal& sheet = open(drop);
  std::map<std::string, std::string> shown;
  // Keyed by tooltip, so the order of the rows does not matter. Comparing the whole map below also
  // fails on a row that is missing or not expected.
  for (ListTileTooltip* tile : findAll<ListTileTooltip>(sheet))
    shown[tile->get_tooltip_text()] = tile->get_accessible()->get_name();
  const std::string pattern = tr("app.format.dateTime");
  // Screen readers hear the row's name with its value: "Words: 7".
  const auto row = [](const char* key, const std::string& value) {
    return std::pair{tr(key), tr(key) + ": " + value};
  };
  EXPECT_EQ(shown, (std::map<std::string, std::string>{
                       row("doc.property.words", "7"),
                       // Line breaks do not count; "—" and the accented letters count once each.
                       row("doc.property.characters", "42"),
                       row("doc.property.created", *dateStringFormat(drop.createdAt, pattern)),
                       row("doc.property.updated", *dateStringFormat(drop.updatedAt, pattern)),
                   }));
}

TEST_F(DocSettingsModalTest, OptionSwitchesGoThroughTheEditorAndFollowItsState) {
  DocSettingsModal& sheet = open(addDrop({.title = "Plan"}));
  auto& readonly = named<Gtk::Switch>(sheet, tr("doc.settings.readonly"));
  auto& blur = named<Gtk::Switch>(sheet, tr("doc.settings.blur"));
  readonly.set_active(true);
  pumpEvents();
  EXPECT_TRUE(editor().state().options.readonly);
  EXPECT_FALSE(editor().state().options.blur);
  EXPECT_TRUE(shell_->sheetOpen());

  // A change made elsewhere shows here, without being toggled back.
  editor().toggleOption("blur");
  // toggleOption flips the value. A switch that answered this update with a toggle of its own
  // would turn blur off again, so the widget and the state are both checked once the events have
  // run.
  pumpEvents();
  EXPECT_TRUE(blur.get_active());
  EXPECT_TRUE(editor().state().options.blur);
  EXPECT_TRUE(readonly.get_active());
  // The four rows of counts and times are still there once, so following the state did not add
  // them a second time.
  EXPECT_EQ(findAll<ListTileTooltip>(sheet).size(), 4u);
}

TEST_F(DocSettingsModalTest, TagsSheetStaysOpenAndSendsEveryChange) {
  // This drop is there only to make "travel" a known tag. The edited drop has just "home", so the
  // sheet offers one tag to add and one to remove.
  addDrop({.tags = TextSet{"travel"}});
  const DropDoc drop = addDrop({.tags = TextSet{"home"}, .title = "Plan"});
  collectAreaTags();
  tap(open(drop), tr("doc.settings.editTags"));
  auto& tags = openSheet<SetTagsModal>();
  // Here the sheet has a field for typing a new tag, which it lacks when it is opened from the
  // list's filter.
  EXPECT_FALSE(findAll<Gtk::Entry>(tags).empty());
  named<Gtk::Switch>(tags, "travel").set_active(true);
  pumpEvents();
  EXPECT_EQ(editor().state().tags, (TextSet{"home", "travel"}));
  named<Gtk::Switch>(tags, "home").set_active(false);
  pumpEvents();
  EXPECT_EQ(editor().state().tags, (TextSet{"travel"}));
  EXPECT_TRUE(shell_->sheetOpen());
}

TEST_F(DocSettingsModalTest, ChosenAreaGoesToTheEditorAndBothSheetsClose) {
  // Makes "home" a known area. The edited drop gets "work" from addDrop, so choosing "home" is a
  // real change.
  addDrop({.area = "home"});
  const DropDoc drop = addDrop({.title = "Plan"});
  collectAreaTags();
  tap(open(drop), tr("doc.settings.changeArea"));
  auto& areas = openSheet<SetAreaModal>();
  // A drop needs an area of its own, so the "~" row of the list's filter is left out. The rows
  // also carry no counts: the name is "home", not "home: 1".
  EXPECT_TRUE(findAllNamed<Gtk::Button>(areas, "~").empty());
  named<Gtk::Button>(areas, "home").clicked();
  pumpEvents();
  EXPECT_EQ(editor().state().area, "home");
  // The store is read without a flush or a change of page, so the new area must have been saved by
  // now.
  EXPECT_EQ(stored(drop.id)->area, "home");
  EXPECT_FALSE(shell_->sheetOpen());
}

TEST_F(DocSettingsModalTest, DateResetRemovesTheDateAndClosesTheSheet) {
  const DropDoc drop = addDrop({.occurredOn = "2024-05-06", .title = "Plan"});
  // One string serves twice: it names the row in the sheet and also the dialog which that row
  // opens.
  const std::string title = tr("doc.settings.occurredOn", {{"date", "2024-05-06"}});
  tap(open(drop), title);
  // The dialog is a top-level window of its own, so it is looked up among the windows and not
  // inside the shell.
  named<Gtk::Button>(dialogNamed(title), tr("app.ux.resetLabel")).clicked();
  pumpEvents();
  EXPECT_EQ(editor().state().occurredOn, std::nullopt);
  EXPECT_FALSE(shell_->sheetOpen());
}

TEST_F(DocSettingsModalTest, MoveToTrashClosesTheSheetAndLeavesTheEditor) {
  // The pages are plain labels because only the stack of locations matters here. Routes are needed
  // for the drop and for the pages below it, or there would be nothing to go back to.
  for (const InRoute* route : {&routeRoot(), &routeDrops(), &routeDropGet()}) {
    shell_->router().addRoute(*route, [](const RouteContext&) -> std::optional<RoutePage> {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>("page")};
    });
  }
  const DropDoc drop = addDrop({.title = "Plan"});
  shell_->router().go(routeDropGet().path({{"id", drop.id}}));
  std::vector<std::string> pages = shell_->router().stackLocations();
  // At least one page has to lie under the editor, since the test expects to land there.
  ASSERT_GE(pages.size(), 2u);
  tap(open(drop), tr("doc.settings.moveToTrash"));
  // Moving to the trash keeps the record and gives it a deletion time.
  EXPECT_TRUE(stored(drop.id)->deletedAt.has_value());
  EXPECT_FALSE(shell_->sheetOpen());
  // The expected stack is the earlier one without its top entry: the editor's page is gone and the
  // pages below are unchanged.
  pages.pop_back();
  EXPECT_EQ(shell_->router().stackLocations(), pages);
}

}  // namespace
}  // namespace zorv::testing
