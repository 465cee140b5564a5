/*
 * Tests the editable list of entries by working its widgets and reading the bodies it reports. A
 * body is a JSON array with the field settings at index 0 and the entries after it. Each test
 * shows a body and acts through fields, buttons, menus or synthetic events. It then checks both
 * the last report and the cards on screen, because the two can differ: filters change the cards
 * without a report. Widgets are found by accessible name, so the tests also hold those names in
 * place.
 */
#include "ui/index_list/index_list.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/translations.h"
#include "documents/json.h"
#include "structured/index_list_model.h"
#include "ui/index_list/index_form.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/screen_helpers.h"
#include "ui/widgets/styled_date_edit.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv::testing {
namespace {

// Finds a widget that must be unique. Several matches fail the test but the first is still used;
// none throws, since there is no reference to return.
template <typename T>
T& one(Gtk::Widget& root, const std::string& name) {
  std::vector<T*> found = findAllNamed<T>(root, name);
  EXPECT_EQ(found.size(), 1u) << name;
  if (found.empty())
    throw std::runtime_error("no widget named " + name);
  return *found.front();
}

Json entry(const std::string& id, const std::string& title, bool check = false) {
  return Json{{"id", id}, {"title", title}, {"check", check}};
}

// The stored form with the given fields shown besides the title.
std::vector<Json> stored(const std::vector<std::string>& fields, const std::vector<Json>& entries) {
  // Built through the model, so the tests start from the same layout that the list stores,
  // including the settings entry in front.
  IndexListModel model;
  IndexSettings settings = model.settings();
  for (const std::string& field : fields)
    settings[field] = true;
  model.setSettings(settings);
  model.appendImported(entries);
  return model.body();
}

// The title is not listed because it is shown in any case.
const std::vector<std::string> kAllFields = {"check", "description", "label",
                                             "date",  "count",       "link"};

class IndexListTest : public GuiTest {
 protected:
  // The body passed here is taken as the list's start and is not itself a report. A report appears
  // only once the list calls back, so an empty reports_ means that nothing changed.
  void show(const std::vector<Json>& items) {
    list_ = Gtk::make_managed<IndexList>(
        items, 1.0, 1.3, [this](const std::vector<Json>& body) { reports_.push_back(body); });
    shell_->add_overlay(*list_);
    list_->show();
    pumpEvents();
  }

  // Records a failure and returns an empty body when there was no report, so at(1) on the result
  // throws rather than reading past the end.
  std::vector<Json> last() {
    EXPECT_FALSE(reports_.empty());
    return reports_.empty() ? std::vector<Json>{} : reports_.back();
  }
  std::vector<std::string> reportedTitles() {
    std::vector<std::string> titles;
    const std::vector<Json> body = last();
    // Starts at 1 to skip the settings.
    for (std::size_t i = 1; i < body.size(); ++i)
      titles.push_back(body[i].value("title", ""));
    return titles;
  }

  std::vector<IndexForm*> forms() { return findAll<IndexForm>(*list_); }
  // A card's widget name is its entry's id, so the result gives both which entries are visible and
  // their order.
  std::vector<std::string> cardKeys() {
    std::vector<std::string> keys;
    for (Gtk::Frame* card : findAll<Gtk::Frame>(*list_))
      keys.push_back(card->get_name());
    return keys;
  }
  Gtk::Entry& field(std::size_t form, const std::string& placeholder) {
    return one<Gtk::Entry>(*forms().at(form), placeholder);
  }
  // Emits the signal directly, then runs the loop, because rebuilding may be deferred until the
  // handler has returned.
  void click(Gtk::Button& button) {
    button.clicked();
    pumpEvents();
  }
  void toolbar(const std::string& name) { click(one<Gtk::Button>(*list_, name)); }
  // Opens the list's menu as a sheet and picks the item by translation key. The sheet belongs to
  // the shell, so the item is searched there and not in the list.
  void menu(const std::string& key) {
    toolbar("Open the menu");
    ASSERT_TRUE(shell_->sheetOpen());
    click(one<Gtk::Button>(*shell_, tr(key)));
  }
  // The popover's content is not among the form's children, so it is reached through its menu
  // button.
  void entryMenu(std::size_t form, const std::string& key) {
    auto* button = findAll<Gtk::MenuButton>(*forms().at(form)).at(0);
    click(one<Gtk::Button>(*button->get_popover(), tr(key)));
  }
  // Sends a key press straight to the widget, whether or not it has the focus.
  void pressKey(Gtk::Widget& widget, guint keyval) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // The event owns a reference to its window and releases it in gdk_event_free, so one is taken
    // here.
    event->key.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(event->key.window));
    // GTK expects key events to carry a device, so the seat's keyboard is set on this handmade
    // one.
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    widget.event(event);
    gdk_event_free(event);
    pumpEvents();
  }
  // Uses the move buttons as the sign, since they are absent while the order cannot be changed.
  bool reorderable() { return !findAllNamed<Gtk::Button>(*list_, tr("doc.moveDown")).empty(); }

  IndexList* list_ = nullptr;
  std::vector<std::vector<Json>> reports_;
};

TEST_F(IndexListTest, EditsOfEveryFieldAreReportedAsTheWholeBody) {
  show(stored(kAllFields, {entry("a", "One")}));
  // Markup characters must come back as typed, neither escaped nor interpreted.
  field(0, "Title").set_text("One <b>two</b>");
  EXPECT_EQ(last().at(1)["title"], "One <b>two</b>");
  EXPECT_EQ(last().at(0)["count"], true);

  field(0, "Label").set_text("home");
  EXPECT_EQ(last().at(1)["label"], "home");

  Gtk::Button& open = one<Gtk::Button>(*forms().at(0), "Link");
  // The button that opens the link stays hidden while there is no link to open.
  EXPECT_FALSE(open.get_visible());
  field(0, "Link").set_text("https://example.org");
  EXPECT_EQ(last().at(1)["link"], "https://example.org");
  EXPECT_TRUE(open.get_visible());

  one<Gtk::TextView>(*forms().at(0), "Description").get_buffer()->set_text("first\nsecond");
  EXPECT_EQ(last().at(1)["description"], "first\nsecond");

  one<Gtk::CheckButton>(*forms().at(0), "Done").set_active(true);
  EXPECT_EQ(last().at(1)["check"], true);
  // The title set first is still there, so later edits were added to the same entry and did not
  // start from the original one.
  EXPECT_EQ(last().at(1)["title"], "One <b>two</b>");
}

TEST_F(IndexListTest, HiddenFieldsHaveNoControls) {
  show(stored({}, {entry("a", "One")}));
  // The search covers widgets of any type, so a control that was built but left hidden would be
  // found if the search reaches it by name.
  for (const char* placeholder : {"Done", "Label", "Link", "Count", "Description"})
    EXPECT_TRUE(findAllNamed<Gtk::Widget>(*forms().at(0), placeholder).empty()) << placeholder;
  EXPECT_EQ(field(0, "Title").get_text(), "One");
}

// The named controls of each row of the first form, top to bottom.
std::vector<std::vector<std::string>> formRows(IndexForm& form) {
  // Only inputs are collected, so captions and plain buttons do not affect the comparison. An
  // empty inner list stands for a row without inputs.
  std::vector<std::vector<std::string>> rows;
  for (Gtk::Widget* child : form.get_children()) {
    std::vector<std::string> names;
    for (Gtk::Widget* widget : findAll<Gtk::Widget>(*child)) {
      if (dynamic_cast<Gtk::Entry*>(widget) || dynamic_cast<Gtk::CheckButton*>(widget) ||
          dynamic_cast<StyledDateEdit*>(widget) || dynamic_cast<Gtk::TextView*>(widget))
        names.push_back(widget->get_accessible()->get_name());
    }
    rows.push_back(names);
  }
  return rows;
}

TEST_F(IndexListTest, RowsFollowTheShownFields) {
  using Rows = std::vector<std::vector<std::string>>;
  // The date has no fixed row. It shares the title's row if the count is hidden, otherwise the
  // label's row, then the link's, and stands alone when neither is shown. For example, count, date
  // and link give Title with Count, then Link with Date.
  const struct {
    std::vector<std::string> fields;
    Rows rows;
  } cases[] = {
      {kAllFields, {{"Done", "Title", "Count"}, {"Label", "Date"}, {"Link"}, {"Description"}}},
      {{"count", "date", "link"}, {{"Title", "Count"}, {"Link", "Date"}}},
      {{"count", "date"}, {{"Title", "Count"}, {"Date"}}},
      {{"count", "label", "link"}, {{"Title", "Count"}, {"Label"}, {"Link"}}},
      {{"date", "label", "link"}, {{"Title", "Date"}, {"Label"}, {"Link"}}},
      {{}, {{"Title"}}},
  };
  for (const auto& each : cases) {
    show(stored(each.fields, {entry("a", "One")}));
    EXPECT_EQ(formRows(*forms().at(0)), each.rows) << each.fields.size();
    // show() adds a further list to the shell each time, so the old one is destroyed first. list_
    // dangles until the next show().
    gtk_widget_destroy(GTK_WIDGET(list_->gobj()));
  }
}

TEST_F(IndexListTest, DateFieldStoresTheChosenDay) {
  show(stored({"date"}, {Json{{"id", "a"}, {"title", "One"}, {"date", "2020-03-04"}}}));
  // Opens the date dialog and presses the button with this label. It returns right after the
  // click, which may close the dialog and invalidate the remaining buttons.
  const auto choose = [this](const std::string& label) {
    findAll<StyledDateEdit>(*forms().at(0)).at(0)->clicked();
    pumpEvents();
    Gtk::Dialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    for (Gtk::Button* button : findAll<Gtk::Button>(*dialog)) {
      if (button->get_label() == label) {
        click(*button);
        return;
      }
    }
    ADD_FAILURE() << label;
  };
  choose("Reset");
  EXPECT_EQ(last().at(1)["date"], "");
  choose("Apply");
  // Only the form of the date is checked, because after the reset the dialog's starting day is not
  // set by this test.
  EXPECT_TRUE(std::regex_match(last().at(1)["date"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2})")));
}

TEST_F(IndexListTest, CountTakesOnlyWholeNumbersOfUpToSevenDigits) {
  show(stored({"count"}, {entry("a", "One")}));
  Gtk::Entry& count = field(0, "Count");
  int position = 0;
  // One wrong character refuses the whole insertion: "12a" does not leave "12" behind, and nothing
  // is reported.
  count.insert_text("12a", -1, position);
  EXPECT_EQ(count.get_text(), "");
  EXPECT_TRUE(reports_.empty());

  // insert_text moves the position it is given, so it is set back to the start.
  position = 0;
  // Too many digits are cut rather than refused: eight become the first seven, and the report
  // holds a number, not text.
  count.insert_text("12345678", -1, position);
  EXPECT_EQ(count.get_text(), "1234567");
  EXPECT_EQ(last().at(1)["count"], 1234567);
}

TEST_F(IndexListTest, AddInsertAndDeleteEntries) {
  show(stored({}, {entry("a", "One"), entry("b", "Two")}));
  // The toolbar's button adds at the top, while an entry's own menu adds right below that entry.
  toolbar(tr("app.area.add"));
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"", "One", "Two"}));
  // A new entry needs its id at once, as cards are keyed by it.
  EXPECT_FALSE(last().at(1).value("id", "").empty());
  EXPECT_TRUE(field(0, "Title").has_focus());

  // Form 1 is "One" by now, so the new entry takes index 2 and the focus moves there.
  entryMenu(1, "app.addBelow");
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"", "One", "", "Two"}));
  EXPECT_EQ(cardKeys().size(), 4u);
  EXPECT_TRUE(field(2, "Title").has_focus());

  // Deletes "One"; both untitled entries stay, so being empty does not get an entry removed by
  // itself.
  entryMenu(1, "app.delete");
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"", "", "Two"}));
  EXPECT_EQ(cardKeys().back(), "b");
}

TEST_F(IndexListTest, EnterInTitleAddsTheNextEntryAndDeleteRemovesAnEmptyOne) {
  show(stored({"label"}, {entry("a", "One"), entry("b", "Two")}));
  // activate() stands for pressing Enter in the title.
  field(0, "Title").activate();
  pumpEvents();
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"One", "", "Two"}));
  EXPECT_TRUE(field(1, "Title").has_focus());

  // The title is empty but the label is not, so Backspace must not throw the entry away.
  field(1, "Label").set_text("kept");
  pressKey(field(1, "Title"), GDK_KEY_BackSpace);
  EXPECT_EQ(forms().size(), 3u);

  field(1, "Label").set_text("");
  pressKey(field(1, "Title"), GDK_KEY_Delete);
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(forms().size(), 2u);

  // With text in the title the key is left to the field and the entry survives.
  pressKey(field(0, "Title"), GDK_KEY_Delete);
  EXPECT_EQ(forms().size(), 2u);
}

TEST_F(IndexListTest, FiltersHideCardsAndReorderingUntilCleared) {
  show(stored({"check"}, {entry("a", "Apple", true), entry("b", "Banana"), entry("c", "Cherry")}));
  const std::string checkFilter = tr("doc.checkFilter");
  const std::string clear = tr("app.search.clear");
  EXPECT_TRUE(reorderable());
  EXPECT_TRUE(findAllNamed<Gtk::Button>(*list_, clear).front()->get_visible() == false);

  // The button steps through three states: checked only, unchecked only, then no filter. Moving is
  // off in the first two, since a place among some of the cards does not define one among all
  // entries.
  toolbar(checkFilter);
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"a"}));
  EXPECT_FALSE(reorderable());
  EXPECT_TRUE(findAllNamed<Gtk::Button>(*list_, clear).front()->get_visible());
  toolbar(checkFilter);
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"b", "c"}));
  toolbar(checkFilter);
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(reorderable());

  Gtk::Entry& search = one<Gtk::Entry>(*list_, tr("doc.searchHint"));
  // Only "Banana" contains "an".
  search.set_text("an");
  pumpEvents();
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(reorderable());
  // With the search text and the check filter both active, a single clear must reset the two.
  toolbar(checkFilter);
  toolbar(clear);
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(search.get_text(), "");
  EXPECT_TRUE(reorderable());
  EXPECT_FALSE(findAllNamed<Gtk::Button>(*list_, clear).front()->get_visible());
  // Filtering is a matter of display and must not count as an edit.
  EXPECT_TRUE(reports_.empty());
}

TEST_F(IndexListTest, MoveButtonsReorderTheStoredEntries) {
  show(stored({}, {entry("a", "One"), entry("b", "Two"), entry("c", "Three")}));
  click(*findAllNamed<Gtk::Button>(*list_, tr("doc.moveDown")).at(0));
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Two", "One", "Three"}));
  // The buttons are indexed by card. Card 2 is "Three" after the first move, and going up it
  // passes "One".
  click(*findAllNamed<Gtk::Button>(*list_, tr("doc.moveUp")).at(2));
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Two", "Three", "One"}));
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"b", "c", "a"}));
}

// A drop on the upper half of a card puts the dragged entry before it, on the lower half after it.
TEST_F(IndexListTest, DraggingAHandleOntoACardMovesTheEntry) {
  show(stored({}, {entry("a", "One"), entry("b", "Two"), entry("c", "Three")}));
  // Plays a drag without a pointer: the source's handler notes the entry, the target's handler
  // moves it. The signals carry a null drag context, so the handlers must work without one.
  const auto drop = [this](std::size_t handle, std::size_t card, bool lowerHalf) {
    auto* source = findAllNamed<Gtk::EventBox>(*list_, tr("doc.dragToMove")).at(handle);
    Gtk::Frame* target = findAll<Gtk::Frame>(*list_).at(card);
    // One pixel inside the top or bottom edge, clearly in the chosen half.
    const int y = lowerHalf ? target->get_allocated_height() - 1 : 1;
    g_signal_emit_by_name(source->gobj(), "drag-begin", nullptr);
    gboolean handled = FALSE;
    g_signal_emit_by_name(target->gobj(), "drag-drop", nullptr, 5, y, GDK_CURRENT_TIME, &handled);
    EXPECT_TRUE(handled);
    pumpEvents();
  };
  drop(2, 0, false);
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Three", "One", "Two"}));
  // "Three" is first by now; dropped on the lower half of the last card, "Two", it returns to the
  // end.
  drop(0, 2, true);
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"One", "Two", "Three"}));
  // While a filter is active there is nothing to drag.
  auto& search = one<Gtk::Entry>(*list_, tr("doc.searchHint"));
  // "One" and "Two" still match, so the handles are missing although cards are shown.
  search.set_text("o");
  pumpEvents();
  EXPECT_TRUE(findAllNamed<Gtk::EventBox>(*list_, tr("doc.dragToMove")).empty());
}

TEST_F(IndexListTest, EntriesWithoutIdGetOneWhenShown) {
  // The first object is the settings, so only the second is an entry. Its new id is reported
  // without any edit, so that the stored body and the card agree on it.
  show({Json{{"title", true}}, Json{{"title", "No id"}}});
  ASSERT_EQ(reports_.size(), 1u);
  const std::string id = last().at(1).value("id", "");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{id}));
}

TEST_F(IndexListTest, FieldSettingsSwitchShowsTheFieldAndReportsTheSettings) {
  show(stored({}, {entry("a", "One")}));
  menu("doc.fieldSettings");
  ASSERT_TRUE(shell_->sheetOpen());
  std::vector<ToggleValueTile*> tiles = findAll<ToggleValueTile>(*shell_);
  // One tile for each name in kAllFields plus the title. Tile 1 is on and cannot be switched off.
  ASSERT_EQ(tiles.size(), 7u);
  EXPECT_FALSE(tiles.at(1)->get_sensitive());
  EXPECT_TRUE(findAll<Gtk::Switch>(*tiles.at(1)).at(0)->get_active());

  findAll<Gtk::Switch>(*tiles.at(5)).at(0)->set_active(true);  // count
  pumpEvents();
  EXPECT_EQ(last().at(0)["count"], true);
  EXPECT_EQ(last().at(0)["title"], true);
  EXPECT_EQ(findAllNamed<Gtk::Entry>(*forms().at(0), "Count").size(), 1u);
  // Showing another field rebuilds the form, which must keep the text.
  EXPECT_EQ(field(0, "Title").get_text(), "One");
}

TEST_F(IndexListTest, MenuOffersSortsOnlyForShownFieldsAndSortsBothWays) {
  // The lower-case "apple" tells the orders apart: compared by bytes it would come after "Cherry",
  // but it must come first.
  show(stored({"count"}, {entry("a", "Banana"), entry("b", "apple"), entry("c", "Cherry")}));
  // The menu is opened without menu() because its items are checked before one is chosen.
  toolbar("Open the menu");
  EXPECT_TRUE(findAllNamed<Gtk::Button>(*shell_, tr("doc.sortByCheck")).empty());
  EXPECT_EQ(findAllNamed<Gtk::Button>(*shell_, tr("doc.sortByCount")).size(), 1u);
  click(one<Gtk::Button>(*shell_, tr("doc.sortByTitle")));
  EXPECT_FALSE(shell_->sheetOpen());
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"apple", "Banana", "Cherry"}));
  toolbar("Open the menu");
  click(one<Gtk::Button>(*shell_, tr("app.sort.desc", {{"field", tr("doc.sortByTitle")}})));
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Cherry", "Banana", "apple"}));
}

TEST_F(IndexListTest, ExportCopiesTheShownEntries) {
  show(stored({"check"}, {entry("a", "One", true), entry("b", "Two")}));
  // One press leaves only the checked entry, so the export must hold one of the two.
  toolbar(tr("doc.checkFilter"));
  menu("doc.exportData");
  EXPECT_EQ(shell_->messageText(), tr("doc.exportSuccess", {{"count", "1"}}));
  const Json copied = Json::parse(Gtk::Clipboard::get()->wait_for_text().raw());
  ASSERT_TRUE(copied.is_array());
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0]["id"], "a");
}

TEST_F(IndexListTest, NothingToExportOrDeleteGivesMessages) {
  // With no entries the three actions answer with a message each, and no confirmation is asked
  // for.
  show(stored({"check"}, {}));
  menu("doc.exportData");
  EXPECT_EQ(shell_->messageText(), tr("doc.noItemsForExport"));
  menu("doc.deleteCheckedDialog.title");
  EXPECT_EQ(shell_->messageText(), tr("doc.noCheckedItems"));
  menu("doc.deleteAllDialog.title");
  EXPECT_EQ(shell_->messageText(), tr("doc.noItemsForDelete"));
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(IndexListTest, DeleteCheckedAndAllAskFirst) {
  show(stored({"check"}, {entry("a", "One", true), entry("b", "Two")}));
  menu("doc.deleteCheckedDialog.title");
  Gtk::Dialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // Opening the question must not delete anything yet.
  EXPECT_TRUE(reports_.empty());
  // The first button of the dialog is the one that confirms.
  click(*findAll<Gtk::Button>(*dialog).at(0));
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Two"}));
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"b"}));

  menu("doc.deleteAllDialog.title");
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  click(*findAll<Gtk::Button>(*dialog).at(0));
  // The settings remain as the only element, so the chosen fields outlive the entries.
  EXPECT_EQ(last().size(), 1u);
  EXPECT_TRUE(cardKeys().empty());
}

TEST_F(IndexListTest, ImportRefusesBadPastesAndKeepsTheDialogOpen) {
  show(stored({}, {entry("a", "One")}));
  menu("doc.importData");
  Gtk::Dialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  auto buffer = findAll<Gtk::TextView>(*dialog).at(0)->get_buffer();
  Gtk::Button& import = one<Gtk::Button>(*dialog, tr("doc.importData"));
  // Reasons are translated texts, never the JSON parser's own messages.
  const std::string notObject = tr("doc.importError", {{"error", tr("doc.importNotObject")}});
  const std::string notJson = tr("doc.importError", {{"error", tr("doc.importNotJson")}});
  // An array with one bad element is refused as a whole: the valid object before the 3 is not
  // imported either.
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"[1, 2]", notObject},         {"[{\"title\": \"x\"}, 3]", notObject},
      {"[{\"title\": ", notJson},    {"{}", tr("doc.importNotArray")},
      {"  ", tr("doc.importEmpty")},
  };
  for (const auto& each : cases) {
    buffer->set_text(each.text);
    click(import);
    EXPECT_EQ(shell_->messageText(), each.message) << each.text;
    // The very same dialog stays open, so the pasted text can be corrected and tried again.
    EXPECT_EQ(openDialog(), dialog) << each.text;
  }
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"a"}));

  // Imported entries go after the existing ones. The one without an id is given one, and "z" keeps
  // its own.
  buffer->set_text(R"([{"title": "Two"}, {"id": "z", "title": "Three"}])");
  click(import);
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(shell_->messageText(), tr("doc.importSuccess", {{"count", "2"}}));
  EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_FALSE(last().at(2).value("id", "").empty());
  EXPECT_EQ(last().at(3)["id"], "z");
  EXPECT_EQ(forms().size(), 3u);
}

TEST_F(IndexListTest, CopyPutsTheEntryAsTextOnTheClipboard) {
  show(stored({"label"}, {entry("a", "One"), entry("b", "Two")}));
  entryMenu(1, "app.copy");
  EXPECT_EQ(shell_->messageText(), tr("doc.copied"));
  const std::string text = Gtk::Clipboard::get()->wait_for_text().raw();
  EXPECT_NE(text.find("Two"), std::string::npos);
  // The text must come from the chosen entry alone.
  EXPECT_EQ(text.find("One"), std::string::npos);
}

TEST_F(IndexListTest, SetItemsShowsOtherEntriesWithoutReporting) {
  show(stored({}, {entry("a", "One")}));
  // Replaces the settings along with the entries, so the label field appears. The caller already
  // has this body, so nothing is reported back.
  list_->setItems(stored({"label"}, {entry("x", "Other"), entry("y", "More")}));
  pumpEvents();
  EXPECT_EQ(cardKeys(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(findAllNamed<Gtk::Entry>(*forms().at(0), "Label").size(), 1u);
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace zorv::testing
