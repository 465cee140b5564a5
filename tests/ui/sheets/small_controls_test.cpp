/*
 * Drives four small input widgets through GTK calls and checks the text they show and what they
 * report. The line tests go through show(), which points both handlers of a TextLineEdit at the
 * shared line_ record and opens the widget in a bottom sheet. Reports pile up in line_ until a
 * test resets it, so a loop over cases has to do that at the end of each round. The other tests
 * build their widget themselves. Events are pumped wherever the result arrives through the main
 * loop, as after opening a sheet or pasting.
 */
#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>
#include <gtkmm/switch.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "notes/doc_filter.h"
#include "ui/sheets/sheets_fixture.h"
#include "ui/widgets/list_tile_tooltip.h"
#include "ui/widgets/styled_text_edit.h"
#include "ui/widgets/text_line_edit.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv::testing {
namespace {

// Matches one character, not a whole name: a letter or digit of any script, or an underscore.
constexpr const char* kNamePattern = R"([\p{L}\p{N}_])";

// The line and what it reported.
struct Line {
  // Borrowed: the widget is managed by its GTK parent, so resetting the record frees nothing.
  TextLineEdit* widget = nullptr;
  Texts filters;
  Texts adds;

  // at(0) throws when there is no Entry, so a changed layout ends the test instead of reading past
  // the vector.
  Gtk::Entry& entry() const { return *widgetsOf<Gtk::Entry>(*widget).at(0); }
  Gtk::Button* addButton() const { return buttonWithText(*widget, "Add"); }
};

class SmallControlsTest : public GuiTest {
 protected:
  // The line, shown in a sheet; `params` gets report handlers.
  Line& show(TextLineEdit::Params params) {
    // Replaces handlers the caller may have set. They write to the member through `this`, so they
    // stay valid when line_ is reset.
    params.onFilter = [this](const std::string& text) { line_.filters.push_back(text); };
    params.onAdd = [this](const std::string& text) { line_.adds.push_back(text); };
    line_.widget = Gtk::make_managed<TextLineEdit>(std::move(params));
    openBottomSheet(line_.widget);
    pumpEvents();
    return line_;
  }

  // show() returns a reference to this one record, so a later show() also changes what an earlier
  // reference sees.
  Line line_;
};

TEST_F(SmallControlsTest, LineKeepsPatternCharactersUpToTheLimitAndReportsLowerCase) {
  struct Case {
    std::string pattern;
    int maxLength;
    std::string typed;
    std::string kept;
  };
  // The limit counts characters, not bytes: "ЩукаÉLAN2" is 9 characters in 14 bytes and still fits
  // into 10. A limit of 0 means no limit, and an empty pattern lets everything through.
  for (const Case& c : std::vector<Case>{
           {kNamePattern, 10, "Ab_1 -x!", "Ab_1x"},
           {kNamePattern, 10, "Щука ÉLAN 2", "ЩукаÉLAN2"},
           {kNamePattern, 4, "abcdef", "abcd"},
           {R"([\p{L}\p{N}])", 0, "a_b c", "abc"},
           {"", 0, "any text!", "any text!"},
       }) {
    Line& line = show({.pattern = c.pattern, .maxLength = c.maxLength});
    line.entry().set_text(c.typed);
    EXPECT_EQ(line.entry().get_text(), c.kept) << c.typed;
    ASSERT_FALSE(line.filters.empty());
    // Only the last report is compared, as one set_text may lead to several. The field keeps its
    // capitals; just the report is in lower case.
    EXPECT_EQ(line.filters.back(), lowerCaseText(c.kept)) << c.typed;
    line_ = {};
  }
  // Typing into the middle keeps the cursor's place.
  Line& line = show({.pattern = kNamePattern, .maxLength = 10});
  line.entry().set_text("ad");
  // Inserting "b c" at 1 leaves "bc", so the cursor must end at 1 + 2 = 3. Counting the dropped
  // space would give 4.
  int position = 1;
  line.entry().insert_text("b c", 3, position);
  EXPECT_EQ(line.entry().get_text(), "abcd");
  EXPECT_EQ(position, 3);
}

TEST_F(SmallControlsTest, PastedTextIsFilteredTheSameWay) {
  Line& line = show({.pattern = kNamePattern, .maxLength = 6});
  Gtk::Clipboard::get()->set_text("Hi there, all!");
  line.entry().paste_clipboard();
  // The clipboard hands its text over from the main loop, so the field is unchanged until events
  // are pumped.
  pumpEvents();
  // The limit applies after the filter: "Hi there, all!" becomes "Hithereall", then its first 6
  // characters. Cutting first would leave "Hithe".
  EXPECT_EQ(line.entry().get_text(), "Hither");
  EXPECT_EQ(line.filters.back(), "hither");
}

TEST_F(SmallControlsTest, AddNeedsTheMinimumLengthAndHandsOnLowerCase) {
  struct Case {
    bool clearOnAdd;
    std::string left;
  };
  for (const Case& c : {Case{true, ""}, Case{false, "Ab"}}) {
    Line& line = show({.pattern = kNamePattern,
                       .minLength = 2,
                       .maxLength = 10,
                       .labelKey = "app.tags.new",
                       .buttonKey = "app.tags.add",
                       .clearOnAdd = c.clearOnAdd});
    EXPECT_EQ(line.entry().get_placeholder_text(), "New tag");
    // A focused field hides its placeholder: the caption still says what it is for.
    line.entry().grab_focus();
    EXPECT_EQ(textsOf(*line.widget), (Texts{"New tag", "Add"}));
    ASSERT_NE(line.addButton(), nullptr);
    EXPECT_FALSE(line.addButton()->get_sensitive());
    // One character is below the minimum of 2, so neither Enter nor the button may hand it on.
    line.entry().set_text("A");
    line.entry().activate();
    EXPECT_FALSE(line.addButton()->get_sensitive());
    EXPECT_TRUE(line.adds.empty());
    line.entry().set_text("Ab");
    EXPECT_TRUE(line.addButton()->get_sensitive());
    // Enter comes first, so the click that follows meets either an emptied line or the same "Ab"
    // again.
    line.entry().activate();
    line.addButton()->clicked();
    // Once cleared, the line is no longer filled and the button hands nothing on.
    EXPECT_EQ(line.adds, (c.clearOnAdd ? Texts{"ab"} : Texts{"ab", "ab"}));
    EXPECT_EQ(line.entry().get_text(), c.left);
    line_ = {};
  }
}

TEST_F(SmallControlsTest, LineWithoutButtonLabelHasNoAddButtonAndKeepsItsLeadingWidget) {
  auto* leading = Gtk::make_managed<Gtk::Button>();
  Line& line = show({.pattern = kNamePattern, .labelKey = "flow.filter", .leading = leading});
  // The leading button is the only one found, which proves both that it was kept and that no add
  // button was made.
  EXPECT_EQ(widgetsOf<Gtk::Button>(*line.widget), std::vector<Gtk::Button*>{leading});
  EXPECT_EQ(line.widget->get_children().front(), leading);
  line.entry().set_text("Ab");
  line.entry().activate();
  // Without a minimum, Enter hands the text on whenever there is one.
  EXPECT_EQ(line.adds, Texts{"ab"});
}

// Sees only attributes set on the label itself; GTK does not return those that come from markup.
// The list belongs to the label and must not be freed here.
bool isBold(Gtk::Label& label) {
  PangoAttrList* attributes = gtk_label_get_attributes(label.gobj());
  if (attributes == nullptr)
    return false;
  // A new iterator stands on the first range, so the start of the text decides. Unlike the list,
  // the iterator has to be destroyed.
  PangoAttrIterator* iterator = pango_attr_list_get_iterator(attributes);
  const PangoAttribute* weight = pango_attr_iterator_get(iterator, PANGO_ATTR_WEIGHT);
  const bool bold = weight != nullptr &&
                    reinterpret_cast<const PangoAttrInt*>(weight)->value >= PANGO_WEIGHT_BOLD;
  pango_attr_iterator_destroy(iterator);
  return bold;
}

TEST_F(SmallControlsTest, SwitchRowReportsOnlyTheUsersChangesAndEmphasisesWhileOn) {
  std::vector<bool> changes;
  struct Case {
    std::string title;
    bool isKey;
    std::string shown;
  };
  // A key is translated, while a plain title is shown literally, with its tags as text instead of
  // markup.
  for (const Case& c : {Case{"app.settings.title", true, "Settings"},
                        Case{"<b>plain</b>", false, "<b>plain</b>"}}) {
    changes.clear();
    ToggleValueTile tile({.icon = "folder-symbolic",
                          .title = c.title,
                          .isKey = c.isKey,
                          .value = true,
                          .onChanged = [&changes](bool value) { changes.push_back(value); }});
    Gtk::Label& title = *widgetsOf<Gtk::Label>(tile).at(0);
    Gtk::Switch& toggle = *widgetsOf<Gtk::Switch>(tile).at(0);
    EXPECT_EQ(title.get_text(), c.shown);
    EXPECT_EQ(toggle.get_accessible()->get_name(), c.shown);
    EXPECT_TRUE(toggle.get_active());
    EXPECT_TRUE(isBold(title));
    // setValue must stay silent: a report here would put an extra false in front of the two that
    // set_active causes below.
    tile.setValue(false);
    EXPECT_FALSE(toggle.get_active());
    EXPECT_FALSE(isBold(title));
    toggle.set_active(true);
    EXPECT_TRUE(isBold(title));
    toggle.set_active(false);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  }
}

TEST_F(SmallControlsTest, InformationRowCopiesItsValue) {
  ListTileTooltip row("edit-copy-symbolic", "zorv-id-42", "app.settings.title");
  EXPECT_EQ(row.get_tooltip_text(), "Settings");
  EXPECT_EQ(textsOf(row), Texts{"zorv-id-42"});
  EXPECT_EQ(row.get_accessible()->get_name(), "Settings: zorv-id-42");
  // A known other value first, so text left from an earlier copy cannot make the check pass.
  Gtk::Clipboard::get()->set_text("before");
  row.clicked();
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "zorv-id-42");
}

TEST_F(SmallControlsTest, InPlaceTextTurnsIntoAFieldAndBack) {
  Texts changes;
  auto* edit = Gtk::make_managed<StyledTextEdit>(StyledTextEdit::Params{
      .hintKey = "flow.filter", .maxLength = 5, .onChanged = [&changes](const std::string& text) {
        changes.push_back(text);
      }});
  openBottomSheet(edit);
  pumpEvents();
  // The reference is kept to check later that the same button comes back after editing, not a new
  // one.
  auto& view = *dynamic_cast<Gtk::Button*>(edit->get_visible_child());
  Gtk::Label& text = *widgetsOf<Gtk::Label>(view).at(0);
  EXPECT_EQ(text.get_text(), "Filter");
  EXPECT_TRUE(text.get_style_context()->has_class("dim-label"));

  view.clicked();
  auto* entry = dynamic_cast<Gtk::Entry*>(edit->get_visible_child());
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->is_focus());
  entry->set_text("<i>Title</i>");
  entry->activate();
  pumpEvents();
  // The limit of 5 cuts "<i>Title</i>" to "<i>Ti"; the tag characters count like any others.
  EXPECT_EQ(changes.back(), "<i>Ti");
  EXPECT_FALSE(entry->is_focus());
  EXPECT_EQ(edit->get_visible_child(), &view);
  EXPECT_EQ(text.get_text(), "<i>Ti");
  EXPECT_FALSE(text.get_style_context()->has_class("dim-label"));
}

}  // namespace
}  // namespace zorv::testing
