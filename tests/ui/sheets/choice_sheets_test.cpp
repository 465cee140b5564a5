/*
 * Tests the sheets that sort documents, choose an area and choose tags, by opening them and
 * reading back their widgets. The area and tag fixtures store a few drops and refresh before a
 * sheet opens, so lists and counts are known. Their open helpers point the sheet's callback at a
 * vector in the fixture; a test then clicks or types and compares texts, icons and reported
 * values. The sort sheet takes no callback and changes the DocFilterCubit directly. Cubit state
 * outlives a loop pass, so the order of the cases matters.
 */
#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "documents/area_tags.h"
#include "notes/doc_filter_cubit.h"
#include "storage/grouped_areas_cubit.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/sheets/set_tags_modal.h"
#include "ui/sheets/sheets_fixture.h"
#include "ui/sheets/sort_docs_modal.h"
#include "ui/support/pointer_press.h"

namespace zorv::testing {
namespace {

// ---- Sort

TEST_F(SheetsTest, SortSheetOffersTheRowsOfTheDateConditionAndSortsOnTap) {
  DocFilterCubit& filter = services().get<DocFilterCubit>();
  struct Case {
    bool occurred;
    Texts names;
    std::size_t current;  // updatedAt or occurredOn, newest first
  };
  for (const Case& c : std::vector<Case>{
           {false, {"title", "title", "createdAt", "createdAt", "updatedAt", "updatedAt"}, 5},
           {true, {"occurredOn", "occurredOn"}, 1},
       }) {
    // The first pass left the sort at title ascending. The second still expects row 1, occurredOn
    // descending, as the current one, so toggling the condition must also replace the sort field
    // and direction.
    if (c.occurred)
      filter.toggleOccurred();
    ASSERT_EQ(filter.state().isOccurred.value_or(false), c.occurred);
    auto& sheet = open(Gtk::make_managed<SortDocsModal>());
    EXPECT_EQ(textsOf(sheet), c.names);
    const auto rows = widgetsOf<Gtk::Button>(sheet);
    ASSERT_EQ(rows.size(), c.names.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Rows come in pairs per field, ascending first: index 4 is updatedAt ascending and index 5
      // updatedAt descending. An even index therefore means ascending.
      const bool asc = i % 2 == 0;
      EXPECT_EQ(iconsOf(*rows[i]), Texts{asc ? "go-up-symbolic" : "go-down-symbolic"}) << i;
      // The row of the sort in force cannot be tapped; the others can.
      EXPECT_EQ(rows[i]->get_sensitive(), i != c.current) << i;
      EXPECT_EQ(rows[i]->get_accessible()->get_name(),
                c.names[i] + (asc ? ", ascending" : ", descending"));
    }
    // Row 0 is never the current one in these cases, so the tap is a real change, and the sheet
    // has to count as closed before the event loop runs again.
    rows[0]->clicked();
    EXPECT_FALSE(shell_->sheetOpen());
    EXPECT_EQ(filter.state().sortField, sortFieldFromString(c.names[0]));
    EXPECT_TRUE(filter.state().sortAsc);
    pumpEvents();
  }
}

// ---- Areas

class AreaSheetTest : public SheetsTest {
 protected:
  // The last argument true puts a drop in the trash. That leaves two live drops in home and one in
  // work, and one trashed drop each in home and hobby.
  AreaSheetTest() {
    putDrop("h1", "home");
    putDrop("h2", "home");
    putDrop("h3", "home", {}, true);
    putDrop("w1", "work");
    putDrop("b1", "hobby", {}, true);
    refresh();
  }

  // Replaces any onSelect the caller set, so choices always land in selected_. The sheet is
  // managed, so its container owns it and the returned reference is good only while the sheet
  // exists.
  SetAreaModal& openAreas(SetAreaModal::Params params) {
    params.onSelect = [this](const std::string& area) { selected_.push_back(area); };
    return open(Gtk::make_managed<SetAreaModal>(std::move(params)));
  }
  static Gtk::Entry& entryOf(Gtk::Widget& sheet) { return *widgetsOf<Gtk::Entry>(sheet).at(0); }
  // Returns nullptr when there is no group button, which one test relies on to check its absence.
  // The button is found by its English accessible name, so a changed translation breaks the
  // lookup.
  static Gtk::Button* groupButtonOf(Gtk::Widget& sheet) {
    for (Gtk::Button* button : widgetsOf<Gtk::Button>(sheet)) {
      if (button->get_accessible()->get_name() == "Next area group (hold for all groups)")
        return button;
    }
    return nullptr;
  }

  Texts selected_;
};

TEST_F(AreaSheetTest, RowsShowTheCountsOfTheTrashModeAndEveryAreaOnlyWhenAllowed) {
  // The list holds hobby, whose only drop is in the trash, and area, which has no drop at all.
  // That is why both appear below with a count of 0.
  ASSERT_EQ(services().get<AreasCubit>().state().items(), (Texts{"area", "hobby", "home", "work"}));
  struct Case {
    bool trash;
    std::optional<DocType> type;
    bool showCounts;
    bool allowAll;
    std::string current;
    Texts texts;
  };
  // The current area comes first, then ~ for all areas if allowed, then the rest by name. The ~
  // count is the sum over the areas: 2 + 1 = 3 live drops, 1 + 1 = 2 trashed ones. With an empty
  // current area ~ itself leads and is not repeated. No flows are stored, so the flow case counts
  // 0 everywhere.
  for (const Case& c : std::vector<Case>{
           {false,
            DocType::drop,
            true,
            true,
            "home",
            {"New area", "Add", "home: 2", "~: 3", "area: 0", "hobby: 0", "work: 1"}},
           {true,
            DocType::drop,
            true,
            true,
            "home",
            {"New area", "Add", "home: 1", "~: 2", "area: 0", "hobby: 1", "work: 0"}},
           {false,
            DocType::drop,
            true,
            false,
            "home",
            {"New area", "Add", "home: 2", "area: 0", "hobby: 0", "work: 1"}},
           {false,
            DocType::drop,
            true,
            true,
            "",
            {"New area", "Add", "~: 3", "area: 0", "hobby: 0", "home: 2", "work: 1"}},
           {false,
            DocType::flow,
            true,
            true,
            "work",
            {"New area", "Add", "work: 0", "~: 0", "area: 0", "hobby: 0", "home: 0"}},
           {false,
            std::nullopt,
            false,
            true,
            "work",
            {"New area", "Add", "work", "~", "area", "hobby", "home"}},
       }) {
    // The trash mode carries over from the previous case, so it is toggled only when it differs;
    // the third case switches it off again this way.
    if (services().get<DocFilterCubit>().state().isTrash != c.trash)
      services().get<DocFilterCubit>().toggleTrash();
    auto& sheet = openAreas({.type = c.type,
                             .currentArea = c.current,
                             .showCounts = c.showCounts,
                             .allowAll = c.allowAll});
    EXPECT_EQ(textsOf(sheet), c.texts) << c.trash << " '" << c.current << "'";
    Texts icons = iconsOf(sheet);
    EXPECT_EQ(icons.at(0), "go-next-symbolic");
    // The first icon marks the current row. The second belongs to ~ only if ~ is allowed and not
    // itself the current row; otherwise it is the icon of a plain area.
    EXPECT_EQ(icons.at(1),
              c.allowAll && !c.current.empty() ? "view-grid-symbolic" : "video-display-symbolic");
    EXPECT_EQ(groupButtonOf(sheet), nullptr);
  }
}

TEST_F(AreaSheetTest, TapsAndTypedNamesGoToTheSelectAction) {
  auto& sheet = openAreas({.type = DocType::drop, .currentArea = "home", .allowAll = true});
  buttonWithText(sheet, "work")->clicked();
  buttonWithText(sheet, "~")->clicked();
  // The ~ row reports an empty string, the same value that stands for all areas in currentArea.
  EXPECT_EQ(selected_, (Texts{"work", ""}));
  // Only a selection by the caller closes the sheet.
  EXPECT_TRUE(shell_->sheetOpen());

  Gtk::Entry& entry = entryOf(sheet);
  Gtk::Button& add = *buttonWithText(sheet, "Add");
  entry.set_text("O");
  // The filter ignores case: O keeps hobby and work and drops area. The rows for the current area
  // and ~ stay whatever is typed, as the next filter shows, where home remains although it does
  // not contain "wo".
  EXPECT_EQ(textsOf(sheet), (Texts{"New area", "Add", "home", "~", "hobby", "work"}));
  EXPECT_FALSE(add.get_sensitive());
  // Enter must obey the same rule as the insensitive Add button, so the count stays at the two
  // earlier taps.
  entry.activate();
  EXPECT_EQ(selected_.size(), 2u);

  entry.set_text("Wo");
  EXPECT_EQ(textsOf(sheet), (Texts{"New area", "Add", "home", "~", "work"}));
  entry.set_text("Neue Area-1!");
  // The entry strips the space, the hyphen and the exclamation mark but keeps the case;
  // lower-casing happens only in the reported name.
  EXPECT_EQ(entry.get_text(), "NeueArea1");
  EXPECT_TRUE(add.get_sensitive());
  entry.activate();
  EXPECT_EQ(selected_.back(), "neuearea1");
  // Lower-casing has to handle letters beyond ASCII: a bytewise ASCII conversion would leave the Ä
  // as it is.
  entry.set_text("Ärger");
  add.clicked();
  EXPECT_EQ(selected_.back(), "ärger");
}

TEST_F(AreaSheetTest, GroupButtonStepsThroughActiveGroupsAndLongPressShowsAll) {
  GroupedAreasCubit& groups = services().get<GroupedAreasCubit>();
  // Only groups with areas in them are set here, and active() lists them in the order the button
  // steps through.
  groups.setList(AreasGroup::star, {"work"});
  groups.setList(AreasGroup::book, {"home", "hobby"});
  ASSERT_EQ(groups.state().active(), (std::vector<AreasGroup>{AreasGroup::star, AreasGroup::book}));
  auto& sheet = openAreas({.currentArea = "home"});
  Gtk::Button* button = groupButtonOf(sheet);
  ASSERT_NE(button, nullptr);
  // The list of the other areas is the sheet's last child. Reading it alone leaves out the entry
  // and the row of the current area, so home is missing from each expected list, even from that of
  // book, which contains it.
  Gtk::Widget& areas = *sheet.get_children().back();
  struct Step {
    std::string icon;
    Texts areas;
  };
  const Step none{"list-remove-symbolic", {"area", "hobby", "work"}};
  const Step star{"non-starred-symbolic", {"work"}};
  const Step book{"accessories-dictionary-symbolic", {"hobby"}};
  EXPECT_EQ(iconsOf(*button), Texts{none.icon});
  // Starting without a group, the clicks go to star, book, back to none and on to star. Ending on
  // star matters: the filter and the long press below start from there.
  for (const Step& step : {star, book, none, star}) {
    button->clicked();
    EXPECT_EQ(iconsOf(*button), Texts{step.icon});
    EXPECT_EQ(textsOf(areas), step.areas);
  }
  // The filter text narrows the group's areas too.
  widgetsOf<Gtk::Entry>(sheet).at(0)->set_text("x");
  EXPECT_EQ(textsOf(areas), Texts{});
  widgetsOf<Gtk::Entry>(sheet).at(0)->set_text("");

  // Holding for 400 ms is well past the 100 ms limit set here, so the press counts as long without
  // slowing the test much.
  g_object_set(gtk_settings_get_default(), "gtk-long-press-time", 100, nullptr);
  pressOn(*button, GDK_BUTTON_PRIMARY, std::chrono::milliseconds(400));
  // From star a plain step would lead to book, so none proves the jump. The release must not count
  // as a click as well, or the button would already be back on star.
  EXPECT_EQ(iconsOf(*button), Texts{none.icon});
  EXPECT_EQ(textsOf(areas), none.areas);
  // A short press still steps.
  pressOn(*button, GDK_BUTTON_PRIMARY, std::chrono::milliseconds(0));
  EXPECT_EQ(iconsOf(*button), Texts{star.icon});
  // A right click does what a long press does.
  pressOn(*button, GDK_BUTTON_SECONDARY, std::chrono::milliseconds(0));
  EXPECT_EQ(iconsOf(*button), Texts{none.icon});
}

// ---- Tags

class TagSheetTest : public SheetsTest {
 protected:
  // With home as the filter's area, rose and tulip are the area's own tags and oak is a foreign
  // one.
  TagSheetTest() {
    putDrop("h1", "home", {"rose", "tulip"});
    putDrop("w1", "work", {"oak"});
    refresh();
    services().get<DocFilterCubit>().setArea("home");
  }

  SetTagsModal& openTags(SetTagsModal::Params params) {
    params.onChange = [this](const TextSet& tags) { reports_.push_back(tags); };
    return open(Gtk::make_managed<SetTagsModal>(std::move(params)));
  }
  // Gives the switch states in widget order, so they line up with the tag texts of the same sheet.
  static std::vector<bool> switchesOf(Gtk::Widget& sheet) {
    std::vector<bool> on;
    for (Gtk::Switch* each : widgetsOf<Gtk::Switch>(sheet))
      on.push_back(each->get_active());
    return on;
  }
  static Gtk::Switch& switchOf(Gtk::Widget& sheet, const std::string& tag) {
    for (Gtk::Switch* each : widgetsOf<Gtk::Switch>(sheet)) {
      if (each->get_accessible()->get_name() == tag)
        return *each;
    }
    throw std::logic_error("no switch for " + tag);
  }

  std::vector<TextSet> reports_;
};

TEST_F(TagSheetTest, GroupsAreaTagsApartFromOtherAndSelectedTags) {
  ASSERT_EQ(services().get<TagsCubit>().state().items(), (Texts{"oak", "rose", "tulip"}));
  struct Case {
    std::optional<DocType> type;
    Texts texts;
    std::vector<bool> on;
    std::size_t dividers;
  };
  // With a type, the tags used in the area come first, then a divider, then the others. Without
  // one there is a single list by name and no divider. In both, fern is selected but not a known
  // tag, so it is added at the end and switched on.
  for (const Case& c : std::vector<Case>{
           {DocType::drop, {"rose", "tulip", "oak", "fern"}, {true, false, false, true}, 1},
           {std::nullopt, {"oak", "rose", "tulip", "fern"}, {false, true, false, true}, 0},
       }) {
    auto& sheet = openTags({.type = c.type, .selected = {"fern", "rose"}});
    EXPECT_EQ(textsOf(sheet), c.texts);
    EXPECT_EQ(switchesOf(sheet), c.on);
    EXPECT_EQ(widgetsOf<Gtk::Separator>(sheet).size(), c.dividers);
  }
}

TEST_F(TagSheetTest, EachSwitchReportsTheNewSelectionAtOnce) {
  auto& sheet = openTags({.type = DocType::drop, .selected = {"fern", "rose"}});
  switchOf(sheet, "tulip").set_active(true);
  switchOf(sheet, "rose").set_active(false);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_TRUE(isEqualTags(reports_[0], {"fern", "rose", "tulip"}));
  // The callback only records, yet the second report still contains tulip. The sheet therefore
  // keeps its own selection and does not wait for the caller to pass it back.
  EXPECT_TRUE(isEqualTags(reports_[1], {"fern", "tulip"}));
  EXPECT_TRUE(shell_->sheetOpen());
}

TEST_F(TagSheetTest, TypedTextFiltersBothGroupsAndAddsANewTag) {
  auto& sheet = openTags({.type = DocType::drop, .selected = {"fern"}, .allowAdd = true});
  Gtk::Entry& entry = *widgetsOf<Gtk::Entry>(sheet).at(0);
  for (const char* typed : {"ro", "RO"}) {
    entry.set_text(typed);
    EXPECT_EQ(textsOf(sheet), (Texts{"New tag", "Add", "rose"})) << typed;
    // Only an area tag matches, so the other group is empty and the divider has to go.
    EXPECT_TRUE(widgetsOf<Gtk::Separator>(sheet).empty());
  }
  entry.set_text("o");
  // The selected fern is hidden when it does not match, unlike the current row in the area sheet.
  EXPECT_EQ(textsOf(sheet), (Texts{"New tag", "Add", "rose", "oak"}));

  entry.set_text("Blue Sky");
  buttonWithText(sheet, "Add")->clicked();
  // Clearing the entry also lifts the filter, which is why the full list is back below. The new
  // tag is reported as one lower-case word, "bluesky", and comes last, already switched on.
  EXPECT_EQ(entry.get_text(), "");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(isEqualTags(reports_[0], {"fern", "bluesky"}));
  EXPECT_TRUE(switchOf(sheet, "bluesky").get_active());
  EXPECT_EQ(textsOf(sheet), (Texts{"New tag", "Add", "rose", "tulip", "oak", "fern", "bluesky"}));
}

TEST_F(TagSheetTest, WithoutAnyTagSaysSoUnlessTagsCanBeAdded) {
  // No known tags, an area without drops and an empty selection leave nothing to list. The hint
  // appears only when the user cannot add a tag either.
  services().get<TagsCubit>().setList({});
  services().get<DocFilterCubit>().setArea("hobby");
  EXPECT_EQ(textsOf(openTags({.type = DocType::drop})), Texts{"No tags yet"});
  EXPECT_EQ(textsOf(openTags({.type = DocType::drop, .allowAdd = true})),
            (Texts{"New tag", "Add"}));
}

}  // namespace
}  // namespace zorv::testing
