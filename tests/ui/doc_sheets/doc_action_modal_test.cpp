/*
 * Taps the rows of a drop's action sheet and reads the stored drop back to see what was written.
 * DocActionModalTest opens the sheet with a callback that counts openings of the document. Area,
 * tags and date lead on to a second sheet or a dialog, while the switches, the label field and the
 * trash row write directly. Apart from typing a label, the changes tested here also close the
 * sheet, so the tests look at both the store and the shell.
 */
#include "ui/sheets/doc_action_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/service_registry.h"
#include "ui/doc_sheets/doc_sheets_support.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/sheets/set_tags_modal.h"

namespace zorv::testing {
namespace {

using namespace std::chrono_literals;

class DocActionModalTest : public DocSheetsTest {
 protected:
  // Opens the actions of the drop; the open action counts in `opened_`.
  DocActionModal& open(const DropDoc& drop) {
    auto* sheet = DocActionModal::forDrop(drop, [this] { ++opened_; });
    openBottomSheet(sheet);
    pumpEvents();
    return *sheet;
  }

  int opened_ = 0;
};

TEST_F(DocActionModalTest, RowsComeInOrderWithTheExtrasAndTheTitleAsPlainText) {
  const DropDoc drop = addDrop({.occurredOn = "2024-05-06", .title = "Plan <b>x</b>"});
  auto* top = Gtk::make_managed<Gtk::Label>("top extra");
  auto* bottom = Gtk::make_managed<Gtk::Label>("bottom extra");
  auto* sheet = DocActionModal::forDrop(drop, {}, {top}, {bottom});
  openBottomSheet(sheet);
  std::vector<std::string> rows;
  // A plain label gives its text and any other row its accessible name, which puts the extras and
  // the built-in rows into one list. The extras land at 1 and 8, right after the title and just
  // before the trash row.
  for (Gtk::Widget* row : sheet->get_children()) {
    auto* label = dynamic_cast<Gtk::Label*>(row);
    rows.push_back(label ? std::string(label->get_text())
                         : std::string(row->get_accessible()->get_name()));
  }
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "Plan <b>x</b>");
  EXPECT_EQ(rows[1], "top extra");
  EXPECT_EQ(rows[4], tr("doc.settings.changeArea"));
  EXPECT_EQ(rows[5], tr("doc.settings.editTags"));
  EXPECT_EQ(rows[7], tr("doc.settings.occurredOn", {{"date", "2024-05-06"}}));
  EXPECT_EQ(rows[8], "bottom extra");
  EXPECT_EQ(rows[9], tr("doc.settings.moveToTrash"));
  // Switches and the label field sit in rows 2, 3 and 6.
  EXPECT_EQ(findAllNamed<Gtk::Switch>(*sheet, tr("doc.settings.readonly")).size(), 1u);
  EXPECT_EQ(findAllNamed<Gtk::Switch>(*sheet, tr("doc.settings.blur")).size(), 1u);
  EXPECT_EQ(findAllNamed<Gtk::Entry>(*sheet, tr("doc.settings.editLabel")).size(), 1u);

  bool titleShownAsText = false;
  // A label that parsed markup would give Plan x from get_text, so the literal tags together with
  // use_markup off show that the title was not interpreted.
  for (Gtk::Label* label : findAll<Gtk::Label>(*sheet))
    titleShownAsText |= label->get_text() == "Plan <b>x</b>" && !label->get_use_markup();
  EXPECT_TRUE(titleShownAsText);
}

TEST_F(DocActionModalTest, TitleRowClosesTheSheetAndOpensTheDocument) {
  const DropDoc drop = addDrop({.title = "Plan"});
  tap(open(drop), "Plan");
  EXPECT_EQ(opened_, 1);
  EXPECT_FALSE(shell_->sheetOpen());
}

TEST_F(DocActionModalTest, EachOptionSwitchWritesOnlyItsOptionAndCloses) {
  for (const std::string name : {"readonly", "blur"}) {
    // A new drop for each option, so a flag set in the first pass can't be mistaken for one set in
    // the second.
    const DropDoc drop = addDrop({.title = name});
    named<Gtk::Switch>(open(drop), tr("doc.settings." + name)).set_active(true);
    pumpEvents();
    const DocOptions options = stored(drop.id)->options;
    EXPECT_EQ(options.readonly, name == "readonly") << name;
    EXPECT_EQ(options.blur, name == "blur") << name;
    EXPECT_FALSE(shell_->sheetOpen()) << name;
  }
}

TEST_F(DocActionModalTest, LabelIsWrittenAfterTheQuietTimeAndWhenTheSheetCloses) {
  const DropDoc drop = addDrop({.title = "Plan"});
  ManualScheduler scheduler;
  // Put in place before the sheet opens, so the label timer runs on the manual clock and moves
  // only with advance.
  ScopedScheduler scoped(scheduler);
  DocActionModal& sheet = open(drop);
  auto& field = named<Gtk::Entry>(sheet, tr("doc.settings.editLabel"));
  field.set_text("r");
  field.set_text("re");
  scheduler.advance(200ms);
  field.set_text("red");
  // The wait starts again with each change: the 200 ms spent after re don't count. One millisecond
  // before the full delay since red nothing is stored, and the last millisecond writes it.
  scheduler.advance(DocActionModal::kLabelDelay - 1ms);
  EXPECT_EQ(stored(drop.id)->label, std::nullopt);
  scheduler.advance(1ms);
  EXPECT_EQ(stored(drop.id)->label, "red");

  // Closed before the quiet time is over: the last text is still written.
  field.set_text("blue");
  closeBottomSheet();
  pumpEvents();
  EXPECT_EQ(stored(drop.id)->label, "blue");
  // Closing also ends the timer, so no late write can follow the one made on close.
  EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(DocActionModalTest, MoveToTrashStampsTheDropAndCloses) {
  const DropDoc drop = addDrop({.title = "Plan"});
  tap(open(drop), tr("doc.settings.moveToTrash"));
  // The drop stays in the store; moving it to the trash sets a time on it and does not remove it.
  EXPECT_TRUE(stored(drop.id)->deletedAt.has_value());
  EXPECT_FALSE(shell_->sheetOpen());
}

TEST_F(DocActionModalTest, ChosenAreaIsWrittenAndTheListFollowsOnlyWhenSetSo) {
  for (const bool moveToArea : {false, true}) {
    // The setting can only be flipped, so it is touched only when it differs from the value this
    // pass needs.
    if (settings_->state().moveToArea != moveToArea)
      settings_->toggleMoveToArea();
    // A drop in home is stored before collectAreaTags runs, so the area sheet has a home row to
    // click.
    addDrop({.area = "home"});
    const DropDoc drop = addDrop({.title = "Plan"});
    collectAreaTags();
    DocFilterCubit& filter = services().get<DocFilterCubit>();
    filter.setArea("work");

    tap(open(drop), tr("doc.settings.changeArea"));
    auto& areas = openSheet<SetAreaModal>();
    // Without counts and without the "every area" row.
    EXPECT_TRUE(findAllNamed<Gtk::Button>(areas, "~").empty());
    named<Gtk::Button>(areas, "home").clicked();
    pumpEvents();
    EXPECT_EQ(stored(drop.id)->area, "home") << moveToArea;
    EXPECT_EQ(filter.state().area, moveToArea ? "home" : "work") << moveToArea;
    EXPECT_FALSE(shell_->sheetOpen()) << moveToArea;
  }
}

TEST_F(DocActionModalTest, FirstTagChangeIsWrittenAndClosesBothSheets) {
  // This drop brings in the travel tag, which the edited drop lacks; its switch in the tag sheet
  // comes from here.
  addDrop({.tags = TextSet{"travel"}});
  const DropDoc drop = addDrop({.tags = TextSet{"home"}, .title = "Plan"});
  collectAreaTags();
  tap(open(drop), tr("doc.settings.editTags"));
  auto& tags = openSheet<SetTagsModal>();
  // New tags may be typed here.
  EXPECT_FALSE(findAll<Gtk::Entry>(tags).empty());
  named<Gtk::Switch>(tags, "travel").set_active(true);
  pumpEvents();
  // The new tag joins the old one instead of replacing it.
  EXPECT_EQ(stored(drop.id)->tags, (TextSet{"home", "travel"}));
  EXPECT_FALSE(shell_->sheetOpen());
}

TEST_F(DocActionModalTest, DateDialogResultIsWrittenAndTheSheetClosesEitherWay) {
  struct Case {
    const char* button;
    std::optional<std::string> expected;
  };
  // Reset removes the date and close leaves it as it was; the sheet goes away in both cases.
  for (const Case& c : {Case{"app.ux.resetLabel", std::nullopt},
                        Case{"app.ux.closeLabel", std::string("2024-05-06")}}) {
    const DropDoc drop = addDrop({.occurredOn = "2024-05-06", .title = "Plan"});
    // The row and the dialog carry the same text, so one string finds both.
    const std::string title = tr("doc.settings.occurredOn", {{"date", "2024-05-06"}});
    tap(open(drop), title);
    named<Gtk::Button>(dialogNamed(title), tr(c.button)).clicked();
    pumpEvents();
    EXPECT_EQ(stored(drop.id)->occurredOn, c.expected) << c.button;
    EXPECT_FALSE(shell_->sheetOpen()) << c.button;
  }
}

}  // namespace
}  // namespace zorv::testing
