/*
 * Tests the sheets that choose flows and the one that sets in which areas a drop is read. The
 * fixture stores three flows in two areas and one drop, refreshes the cubits and makes home the
 * current area. SetFlowsModal hands its selection to a callback recorded in reports_, while the
 * two drop sheets save through the DropEditCubit, which must have loaded the drop before they
 * open. Their results are therefore read back from the store. Rows are compared as titles paired
 * with switch states.
 */
#include <gtkmm/entry.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "documents/timestamp.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_edit_cubit.h"
#include "ui/sheets/set_doc_flows_modal.h"
#include "ui/sheets/set_flows_modal.h"
#include "ui/sheets/set_read_in_modal.h"
#include "ui/sheets/sheets_fixture.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv::testing {
namespace {

// Differs from the test clock's time, so a link that was written anew would show.
constexpr const char* kOldKey = "2024-01-01 00:00:00.000Z";

class FlowSheetsTest : public SheetsTest {
 protected:
  FlowSheetsTest() {
    putFlow("f1", "home", "Alpha");
    putFlow("f2", "home", "beta");
    putFlow("f3", "work", "Gamma");
    DropDoc drop = putDrop("d1", "home");
    drop.flows.set("f3", kOldKey);
    drop.readIn = {"work"};
    // Writes the drop a second time under its id, now with a flow from work and a reading list.
    // The refresh has to come after this for the cubits to see it.
    blockOn(services().get<Store<DropDoc>>().put(drop.id, drop));
    services().get<DocFilterCubit>().setArea("home");
    refresh();
  }

  SetFlowsModal& openFlows(std::vector<std::string> selected) {
    return open(Gtk::make_managed<SetFlowsModal>(SetFlowsModal::Params{
        .selected = std::move(selected),
        .onChange = [this](const std::vector<std::string>& ids) { reports_.push_back(ids); },
    }));
  }
  // The titles of the rows on screen and whether each is on.
  static std::pair<Texts, std::vector<bool>> rowsOf(Gtk::Widget& sheet) {
    std::pair<Texts, std::vector<bool>> rows;
    for (ToggleValueTile* tile : widgetsOf<ToggleValueTile>(sheet)) {
      // Rows that a mode or filter leaves out may still exist as hidden tiles, so only visible
      // ones count.
      if (!tile->get_visible())
        continue;
      rows.first.push_back(textsOf(*tile).at(0));
      rows.second.push_back(widgetsOf<Gtk::Switch>(*tile).at(0)->get_active());
    }
    return rows;
  }
  // Unlike rowsOf this does not look at visibility, so it finds the switch of a hidden row too.
  static Gtk::Switch& switchOf(Gtk::Widget& sheet, const std::string& title) {
    for (Gtk::Switch* each : widgetsOf<Gtk::Switch>(sheet)) {
      if (each->get_accessible()->get_name() == title)
        return *each;
    }
    throw std::logic_error("no switch for " + title);
  }
  static Gtk::Button& modeButtonOf(Gtk::Widget& sheet) {
    return *widgetsOf<Gtk::Button>(sheet).at(0);
  }
  // Reads the saved record, not the cubit's state, and throws if the drop is gone.
  DropDoc storedDrop() { return blockOn(services().get<Store<DropDoc>>().get("d1")).value(); }

  std::vector<std::vector<std::string>> reports_;
};

TEST_F(FlowSheetsTest, ModeButtonCyclesThroughAreaSelectedAndAllFlows) {
  auto& sheet = openFlows({"f2", "f3"});
  struct Step {
    std::string icon;
    std::string name;
    Texts titles;
    std::vector<bool> on;
  };
  // Gamma is selected but belongs to work, so the first mode leaves it out. The second mode
  // ignores areas, and the third adds the unselected Alpha.
  const Step current{
      "folder-open-symbolic", "Flows of this area", {"Alpha", "beta"}, {false, true}};
  const Step active{"emblem-ok-symbolic", "Selected flows", {"beta", "Gamma"}, {true, true}};
  const Step all{
      "view-list-symbolic", "All flows", {"Alpha", "beta", "Gamma"}, {false, true, true}};
  Gtk::Button& mode = modeButtonOf(sheet);
  // Each pass checks first and then clicks, so the repeated first step proves that the cycle
  // closes. None of these clicks may report a selection.
  for (const Step& step : {current, active, all, current}) {
    EXPECT_EQ(iconsOf(mode), Texts{step.icon});
    EXPECT_EQ(mode.get_accessible()->get_name(), step.name);
    EXPECT_EQ(rowsOf(sheet), std::make_pair(step.titles, step.on)) << step.name;
    EXPECT_EQ(widgetsOf<Gtk::Separator>(sheet).size(), 1u);
    mode.clicked();
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FlowSheetsTest, TitleFilterIsLowerCasedAndComparedWithCase) {
  auto& sheet = openFlows({});
  modeButtonOf(sheet).clicked();
  modeButtonOf(sheet).clicked();  // all
  Gtk::Entry& entry = *widgetsOf<Gtk::Entry>(sheet).at(0);
  struct Case {
    std::string typed;
    std::string kept;
    Texts titles;
  };
  // Only the typed text is lower-cased, not the title: AM finds the "am" in Gamma, but "al" misses
  // Alpha because of its capital A. The entry also drops the underscore and the space and cuts the
  // text to six characters, so "lpha1234" becomes "lpha12".
  for (const Case& c : std::vector<Case>{
           {"AM", "AM", {"Gamma"}},
           {"A", "A", {"Alpha", "beta", "Gamma"}},
           {"al", "al", {}},
           {"e_t a", "eta", {"beta"}},
           {"lpha1234", "lpha12", {}},
       }) {
    entry.set_text(c.typed);
    EXPECT_EQ(entry.get_text(), c.kept);
    EXPECT_EQ(rowsOf(sheet).first, c.titles) << c.typed;
  }
}

TEST_F(FlowSheetsTest, ToggleReportsTheFlowInFrontOrTheSelectionWithoutIt) {
  auto& sheet = openFlows({"f2"});
  switchOf(sheet, "Alpha").set_active(true);
  modeButtonOf(sheet).clicked();
  modeButtonOf(sheet).clicked();  // all
  switchOf(sheet, "Gamma").set_active(true);
  switchOf(sheet, "Alpha").set_active(false);
  // A new flow goes to the front, so f2 becomes f1, f2 and then f3, f1, f2. Removing f1 keeps the
  // order of the rest. Gamma is switched in the mode for all flows, as it is not in the current
  // area.
  EXPECT_EQ(reports_, (std::vector<std::vector<std::string>>{
                          {"f1", "f2"}, {"f3", "f1", "f2"}, {"f3", "f2"}}));
  EXPECT_TRUE(shell_->sheetOpen());
}

TEST_F(FlowSheetsTest, InSelectedModeAnUntickedFlowLeavesTheList) {
  auto& sheet = openFlows({"f2", "f3"});
  modeButtonOf(sheet).clicked();  // active
  switchOf(sheet, "beta").set_active(false);
  // The list is checked only after the event loop has run, so the row may leave the list later
  // than the switch's own signal.
  pumpEvents();
  EXPECT_EQ(rowsOf(sheet), std::make_pair(Texts{"Gamma"}, std::vector<bool>{true}));
  EXPECT_EQ(reports_.back(), std::vector<std::string>{"f3"});
}

TEST_F(FlowSheetsTest, DocFlowsSheetSavesTheDropsFlowsKeepingOldKeys) {
  DropEditCubit& edit = services().get<DropEditCubit>();
  ASSERT_TRUE(blockOn(edit.load("d1")));
  auto& sheet = open(Gtk::make_managed<SetDocFlowsModal>());
  EXPECT_EQ(rowsOf(sheet), std::make_pair(Texts{"Alpha", "beta"}, std::vector<bool>{false, false}));
  switchOf(sheet, "Alpha").set_active(true);
  // The new link gets the current test time, while the link to f3 keeps its old key although the
  // whole drop is saved again.
  EXPECT_EQ(storedDrop().flows, (DropFlows{{"f1", formatTimestamp(kTestNow)}, {"f3", kOldKey}}));

  modeButtonOf(sheet).clicked();  // active: the drop's flows
  EXPECT_EQ(rowsOf(sheet), std::make_pair(Texts{"Alpha", "Gamma"}, std::vector<bool>{true, true}));
  switchOf(sheet, "Alpha").set_active(false);
  EXPECT_EQ(storedDrop().flows, (DropFlows{{"f3", kOldKey}}));
  // The cubit's state must agree with the store after the change.
  EXPECT_EQ(edit.state().flows, (DropFlows{{"f3", kOldKey}}));
}

TEST_F(FlowSheetsTest, ReadInSheetTogglesTheAreaInTheDropsReadingList) {
  DropEditCubit& edit = services().get<DropEditCubit>();
  ASSERT_TRUE(blockOn(edit.load("d1")));
  ASSERT_EQ(services().get<AreasCubit>().state().items(), (Texts{"area", "home", "work"}));
  auto& sheet = open(Gtk::make_managed<SetReadInModal>());
  EXPECT_EQ(rowsOf(sheet),
            std::make_pair(Texts{"area", "home", "work"}, std::vector<bool>{false, false, true}));
  EXPECT_EQ(iconsOf(sheet),
            (Texts{"video-display-symbolic", "video-display-symbolic", "object-select-symbolic"}));
  switchOf(sheet, "home").set_active(true);
  // A switched-on area is appended, so the reading list keeps the order of choosing, work before
  // home, while the rows stay sorted by name.
  EXPECT_EQ(storedDrop().readIn, (Texts{"work", "home"}));
  // Icons follow row order: index 1 is home and index 2 is work. They have to change with the
  // switch while the sheet stays open.
  EXPECT_EQ(iconsOf(sheet).at(1), "object-select-symbolic");
  switchOf(sheet, "work").set_active(false);
  EXPECT_EQ(storedDrop().readIn, Texts{"home"});
  EXPECT_EQ(iconsOf(sheet).at(2), "video-display-symbolic");
  EXPECT_TRUE(shell_->sheetOpen());
}

}  // namespace
}  // namespace zorv::testing
