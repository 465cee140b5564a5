// Editing with the keyboard, the mouse and the formatting operations; undo and redo.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <cmath>

#include "documents/delta_document.h"
#include "ui/editor/editor_test_support.h"

namespace zorv::testing {
namespace {

// Walks the widget tree depth first, a parent before its children, and goes on below a match.
// Matches are appended to `found`, which is not cleared, so a caller that reuses a vector must
// empty it first.
template <typename T>
void collect(Gtk::Widget& root, std::vector<T*>& found) {
  if (auto* match = dynamic_cast<T*>(&root))
    found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      collect(*child, found);
  }
}

// Returns the first visible dialog among the application's toplevel windows, or null if there is
// none. Hidden dialogs may still be listed as toplevels, hence the visibility check.
Gtk::Dialog* shownDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* dialog = dynamic_cast<Gtk::Dialog*>(window); dialog && dialog->get_visible())
      return dialog;
  }
  return nullptr;
}

// The number is in Pango's own units, so the tests compare sizes only as ratios.
double fontSize(Gtk::Widget& widget) {
  return widget.get_style_context()->get_font().get_size();
}

// Tests act through keys, clicks or editor calls and then check two things: the delta the editor
// returns and `changes_`, the list of deltas it has reported.
class EditingTest : public EditorTest {
 protected:
  // Compares dumped JSON, with only the expected side normalised, so an editor delta that is
  // equivalent but not in normal form fails.
  void expectDelta(const char* expected) {
    EXPECT_EQ(editor_->delta().dump(), normalizeDelta(parseJson(expected)).dump());
  }
  // Clicks the drawn box of the checklist item on the line starting at `offset`.
  void clickBoxOfLine(int offset) {
    // The layout has to be up to date, or the location of the line would be stale.
    pumpEvents();
    Gdk::Rectangle location;
    view().get_iter_location(buffer()->get_iter_at_offset(offset), location);
    // The box is drawn left of the text, at a distance that grows with the font size. For a size
    // of 20 the click lands 8 + 5 = 13 pixels left of the first character, at half the line's
    // height.
    const double fontSize = useCommonTextSizes().size;
    clickAt(location.get_x() - static_cast<int>(std::lround(fontSize * 0.4)) - 5,
            location.get_y() + location.get_height() / 2);
  }
};

TEST_F(EditingTest, TypingIsReportedWithTheNormalisedDelta) {
  editor_->setDelta(parseJson(R"([{"insert":"\n"}])"));
  typeText("Hi");
  expectDelta(R"([{"insert":"Hi\n"}])");
  // One report for each typed character and none for setDelta.
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_EQ(changes_[0].dump(), R"([{"insert":"H\n"}])");
  EXPECT_EQ(changes_[1].dump(), editor_->delta().dump());
}

TEST_F(EditingTest, SentencesStartWithACapitalLetterWhenTyped) {
  typeText("one. two! three? four\nfive, six.seven");
  // A capital follows a line start, or a full stop, exclamation or question mark with a space
  // after it. The comma in "five, six" and the full stop without a space in "six.seven" start no
  // sentence.
  EXPECT_EQ(text(), "One. Two! Three? Four\nFive, six.seven\n");
  // Pasted text is never changed.
  editor_->setDelta(parseJson(R"([{"insert":"\n"}])"));
  Gtk::Clipboard::get()->set_text("lower case. text");
  pumpEvents();
  g_signal_emit_by_name(view().gobj(), "paste-clipboard");
  pumpEvents();
  EXPECT_EQ(text(), "lower case. text\n");
}

TEST_F(EditingTest, PastingKeepsTheFormatsOfTheCopyNotTheBuffersTags) {
  editor_->setDelta(
      parseJson(R"([{"insert":"bold","attributes":{"bold":true}},{"insert":" x\n"}])"));
  // Copy the bold word and paste it after "x": it stays bold, with no tag of the buffer's own.
  select(0, 4);
  g_signal_emit_by_name(view().gobj(), "copy-clipboard");
  pumpEvents();
  // "bold" and " x" take six positions, so 6 is just before the line feed.
  cursorAt(6);
  g_signal_emit_by_name(view().gobj(), "paste-clipboard");
  pumpEvents();
  expectDelta(R"([{"insert":"bold","attributes":{"bold":true}},{"insert":" x"},
                  {"insert":"bold","attributes":{"bold":true}},{"insert":"\n"}])");
  // Line breaks of any system arrive as line feeds.
  Gtk::Clipboard::get()->set_text("a\r\nb\rc");
  pumpEvents();
  cursorAt(0);
  g_signal_emit_by_name(view().gobj(), "paste-clipboard");
  pumpEvents();
  // Both "\r\n" and a lone "\r" became one line feed each, and the pasted "c" runs into the old
  // first line.
  EXPECT_EQ(text(), "a\nb\ncbold xbold\n");
}

TEST_F(EditingTest, ToggleBoldOnASelection) {
  editor_->setDelta(parseJson(R"([{"insert":"Hello world\n"}])"));
  select(6, 11);
  editor_->toggleInline("bold");
  expectDelta(R"([{"insert":"Hello "},{"insert":"world","attributes":{"bold":true}},
                  {"insert":"\n"}])");
  // A toggle over a whole selection is reported once, not per character.
  EXPECT_EQ(changes_.size(), 1u);
  // Partly bold becomes all bold; all bold becomes plain.
  select(4, 11);
  // Positions 4 to 11 cover the plain "o " and the bold "world".
  editor_->toggleInline("bold");
  expectDelta(R"([{"insert":"Hell"},{"insert":"o world","attributes":{"bold":true}},
                  {"insert":"\n"}])");
  // The selection survives a toggle, so this call meets the same range, now bold throughout.
  editor_->toggleInline("bold");
  expectDelta(R"([{"insert":"Hello world\n"}])");
  // The shortcuts toggle too.
  select(0, 5);
  // The three shortcuts act on the same selection and their formats add up.
  pressKey(GDK_KEY_i, GDK_CONTROL_MASK);
  pressKey(GDK_KEY_u, GDK_CONTROL_MASK);
  pressKey(GDK_KEY_b, GDK_CONTROL_MASK);
  expectDelta(R"([{"insert":"Hello","attributes":{"bold":true,"italic":true,"underline":true}},
                  {"insert":" world\n"}])");
}

TEST_F(EditingTest, ToggledMarksWithoutSelectionApplyToTheNextTypedText) {
  editor_->setDelta(parseJson(R"([{"insert":"ab\n"}])"));
  cursorAt(1);
  editor_->toggleInline("italic");
  // With nothing selected the document stays as it is, so there is nothing to report; the mark
  // waits for the next typed character.
  EXPECT_TRUE(changes_.empty());
  typeText("x");
  // The second character carries on the italic run without another toggle.
  typeText("y");
  expectDelta(R"([{"insert":"a"},{"insert":"xy","attributes":{"italic":true}},{"insert":"b\n"}])");
}

TEST_F(EditingTest, ClickingAChecklistBoxTicksAndUnticksIt) {
  editor_->setDelta(
      parseJson(R"([{"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},
                                   {"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])"));
  clickBoxOfLine(0);
  expectDelta(R"([{"insert":"todo"},{"insert":"\n","attributes":{"list":"checked"}},
                  {"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])");
  ASSERT_EQ(changes_.size(), 1u);
  clickBoxOfLine(5);
  expectDelta(R"([{"insert":"todo"},{"insert":"\n","attributes":{"list":"checked"}},
                  {"insert":"done"},{"insert":"\n","attributes":{"list":"unchecked"}}])");
  EXPECT_EQ(changes_.size(), 2u);
  // A click on the text itself does not tick.
  Gdk::Rectangle location;
  view().get_iter_location(buffer()->get_iter_at_offset(2), location);
  clickAt(location.get_x(), location.get_y() + location.get_height() / 2);
  EXPECT_EQ(changes_.size(), 2u);
  // Each tick is an undo step of its own: only the second one is taken back, and the first item
  // stays checked.
  editor_->undo();
  expectDelta(R"([{"insert":"todo"},{"insert":"\n","attributes":{"list":"checked"}},
                  {"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])");
}

TEST_F(EditingTest, UndoAndRedoGroupTypingAndFormatChanges) {
  editor_->setDelta(parseJson(R"([{"insert":"Start\n"}])"));
  // Loading a document is not a step that can be undone.
  EXPECT_FALSE(editor_->canUndo());
  cursorAt(5);
  typeText(" more");
  select(0, 5);
  // A format change starts a new step, apart from the typing before it.
  editor_->toggleInline("bold");
  EXPECT_TRUE(editor_->canUndo());
  EXPECT_FALSE(editor_->canRedo());

  editor_->undo();  // the format change
  expectDelta(R"([{"insert":"Start more\n"}])");
  editor_->undo();  // all the typed characters at once
  expectDelta(R"([{"insert":"Start\n"}])");
  EXPECT_FALSE(editor_->canUndo());
  // Undo is reported like an edit, so listeners hold the current document afterwards.
  EXPECT_EQ(changes_.back().dump(), editor_->delta().dump());

  editor_->redo();
  expectDelta(R"([{"insert":"Start more\n"}])");
  // Ctrl+Shift+Z redoes, as Ctrl+Z below undoes.
  pressKey(GDK_KEY_z, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  expectDelta(R"([{"insert":"Start","attributes":{"bold":true}},{"insert":" more\n"}])");
  EXPECT_FALSE(editor_->canRedo());
  // This undo leaves the bold step waiting for redo, which gives the typing below something to
  // drop.
  pressKey(GDK_KEY_z, GDK_CONTROL_MASK);
  expectDelta(R"([{"insert":"Start more\n"}])");
  // A new edit drops what could be redone; setDelta forgets everything.
  cursorAt(0);
  typeText("X");
  EXPECT_FALSE(editor_->canRedo());
  editor_->setDelta(parseJson(R"([{"insert":"New\n"}])"));
  EXPECT_FALSE(editor_->canUndo());
  EXPECT_FALSE(editor_->canRedo());
}

TEST_F(EditingTest, BackspacesInARowAreOneStep) {
  editor_->setDelta(parseJson(R"([{"insert":"abcdef\n"}])"));
  cursorAt(6);
  pressKey(GDK_KEY_BackSpace);
  pressKey(GDK_KEY_BackSpace);
  pressKey(GDK_KEY_BackSpace);
  expectDelta(R"([{"insert":"abc\n"}])");
  // A single undo brings back all three deleted characters.
  editor_->undo();
  expectDelta(R"([{"insert":"abcdef\n"}])");
}

TEST_F(EditingTest, EnterInAListContinuesItAndOnAnEmptyItemEndsIt) {
  editor_->setDelta(
      parseJson(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}}])"));
  cursorAt(3);
  // The new line takes over the bullet format of the item it was split from.
  pressKey(GDK_KEY_Return);
  // Typed at the start of a line, the word gets a capital, hence "Two" below.
  typeText("two");
  expectDelta(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},
                  {"insert":"Two"},{"insert":"\n","attributes":{"list":"bullet"}}])");
  pressKey(GDK_KEY_Return);
  // Enter on an empty item adds no line; it only takes the list format off, which is why "After"
  // follows "Two" directly.
  pressKey(GDK_KEY_Return);  // on the new, empty item: the list ends
  typeText("after");
  expectDelta(R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},
                  {"insert":"Two"},{"insert":"\n","attributes":{"list":"bullet"}},
                  {"insert":"After\n"}])");
  // Splitting an item in the middle gives two items.
  cursorAt(1);
  // Both halves keep the bullet. "ne" stays in lower case because it was moved, not typed.
  pressKey(GDK_KEY_Return);
  expectDelta(R"([{"insert":"o"},{"insert":"\n","attributes":{"list":"bullet"}},
                  {"insert":"ne"},{"insert":"\n","attributes":{"list":"bullet"}},
                  {"insert":"Two"},{"insert":"\n","attributes":{"list":"bullet"}},
                  {"insert":"After\n"}])");
}

TEST_F(EditingTest, EnterKeepsQuotesAndCodeButEndsAHeadingAndStartsUnchecked) {
  editor_->setDelta(parseJson(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":3}},
                                   {"insert":"quote"},{"insert":"\n","attributes":{"blockquote":true}},
                                   {"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}}])"));
  // Enter at the end of the heading adds a plain line, which shifts everything below by one.
  // "Title" and two line feeds take 7 positions, so "quote" ends at 12; with the line feed added
  // there, "done" ends at 18.
  cursorAt(5);
  pressKey(GDK_KEY_Return);
  cursorAt(12);  // after "quote"
  pressKey(GDK_KEY_Return);
  cursorAt(18);  // after "done"
  pressKey(GDK_KEY_Return);
  expectDelta(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":3}},{"insert":"\n"},
                  {"insert":"quote"},{"insert":"\n\n","attributes":{"blockquote":true}},
                  {"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},
                  {"insert":"\n","attributes":{"list":"unchecked"}}])");
}

TEST_F(EditingTest, BackspaceAtTheStartOfAnItemEndsTheItem) {
  editor_->setDelta(parseJson(R"([{"insert":"a\n"},{"insert":"b"},
                                   {"insert":"\n","attributes":{"list":"ordered","indent":1}}])"));
  // Position 2 is the start of "b". Each Backspace there takes off one layer: first the list, then
  // the indent, and only then the line feed before it.
  cursorAt(2);
  pressKey(GDK_KEY_BackSpace);
  expectDelta(R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"indent":1}}])");
  pressKey(GDK_KEY_BackSpace);
  expectDelta(R"([{"insert":"a\nb\n"}])");
  pressKey(GDK_KEY_BackSpace);  // now it joins the lines
  expectDelta(R"([{"insert":"ab\n"}])");
}

TEST_F(EditingTest, TabIndentsListItems) {
  editor_->setDelta(
      parseJson(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])"));
  cursorAt(1);
  pressKey(GDK_KEY_Tab);
  expectDelta(R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":1,"list":"bullet"}}])");
  // GDK reports Shift+Tab as ISO_Left_Tab, so the editor has to handle this key value as well as
  // Tab. Back at level zero the indent attribute is gone rather than 0.
  pressKey(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  expectDelta(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])");
}

TEST_F(EditingTest, LineFormatsToggleOnEverySelectedLine) {
  editor_->setDelta(parseJson(R"([{"insert":"a\nb\nc\n"}])"));
  select(0, 3);  // lines a and b
  editor_->toggleLine("list", "ordered");
  expectDelta(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},
                  {"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"c\n"}])");
  // The formats of a line exclude each other: the heading replaces the list instead of joining it.
  editor_->toggleLine("header", 3);
  expectDelta(R"([{"insert":"a"},{"insert":"\n","attributes":{"header":3}},
                  {"insert":"b"},{"insert":"\n","attributes":{"header":3}},{"insert":"c\n"}])");
  // The same value a second time removes the format from both lines.
  editor_->toggleLine("header", 3);
  expectDelta(R"([{"insert":"a\nb\nc\n"}])");
  // Position 4 is on the line "c". Without a selection a line format applies to the line of the
  // cursor.
  cursorAt(4);
  editor_->toggleLine("code-block", true);
  editor_->toggleLine("blockquote", true);
  expectDelta(R"([{"insert":"a\nb\nc"},{"insert":"\n","attributes":{"blockquote":true}}])");
  editor_->toggleLine("list", "unchecked");
  expectDelta(R"([{"insert":"a\nb\nc"},{"insert":"\n","attributes":{"list":"unchecked"}}])");
  // Six toggles, six reports: a change of several lines, or the replacing of one format by
  // another, counts once.
  EXPECT_EQ(changes_.size(), 6u);
}

TEST_F(EditingTest, LinksAreSetAndRemoved) {
  editor_->setDelta(parseJson(R"([{"insert":"see docs here\n"}])"));
  select(4, 8);
  editor_->setLink("https://example.com/docs");
  expectDelta(
      R"([{"insert":"see "},{"insert":"docs","attributes":{"link":"https://example.com/docs"}},
                  {"insert":" here\n"}])");
  cursorAt(6);  // inside the link
  // An empty address removes the link, over its whole length even though only the cursor is inside
  // it.
  editor_->setLink("");
  expectDelta(R"([{"insert":"see docs here\n"}])");
  cursorAt(13);
  // With neither a selection nor a link at the cursor, the address is inserted as its own text.
  editor_->setLink("mailto:a@b.c");
  expectDelta(
      R"([{"insert":"see docs here"},{"insert":"mailto:a@b.c","attributes":{"link":"mailto:a@b.c"}},
                  {"insert":"\n"}])");
}

TEST_F(EditingTest, ClearFormattingRemovesInlineAndLineFormats) {
  editor_->setDelta(parseJson(R"([{"insert":"big","attributes":{"bold":true,"color":"red"}},
                                   {"insert":{"image":"p.png"},"attributes":{"width":"9"}},
                                   {"insert":"\n","attributes":{"header":1}},
                                   {"insert":"keep","attributes":{"italic":true}},{"insert":"\n"}])"));
  // "big" and the image take four positions, so the line feed itself is not selected. Its heading
  // is cleared all the same, while the image keeps its width and the next line its italics.
  select(0, 4);
  editor_->clearFormatting();
  expectDelta(R"([{"insert":"big"},{"insert":{"image":"p.png"},"attributes":{"width":"9"}},
                  {"insert":"\n"},{"insert":"keep","attributes":{"italic":true}},{"insert":"\n"}])");
}

TEST_F(EditingTest, TheLastLineFeedCannotBeDeletedAndTheCursorStaysBeforeIt) {
  editor_->setDelta(
      parseJson(R"([{"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}}])"));
  g_signal_emit_by_name(view().gobj(), "select-all", TRUE);
  Gtk::TextIter start;
  Gtk::TextIter end;
  buffer()->get_selection_bounds(start, end);
  // The buffer holds three characters, but select-all stops before the closing line feed.
  EXPECT_EQ(end.get_offset(), 2);
  pressKey(GDK_KEY_Delete);
  expectDelta(R"([{"insert":"\n","attributes":{"list":"bullet"}}])");
  // Nothing but the closing line feed is left, so this Delete must change nothing; the bullet on
  // it survives for the typed "C".
  pressKey(GDK_KEY_Delete);
  typeText("c");
  expectDelta(R"([{"insert":"C"},{"insert":"\n","attributes":{"list":"bullet"}}])");
}

TEST_F(EditingTest, CtrlKOpensTheLinkDialogWhichTakesWebAndMailLinksAndBareDomains) {
  editor_->setDelta(parseJson(R"([{"insert":"see docs\n"}])"));
  select(4, 8);
  // The shortcut opens the dialog for the selected word.
  pressKey(GDK_KEY_k, GDK_CONTROL_MASK);
  pumpEvents();
  Gtk::Dialog* dialog = shownDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->get_accessible()->get_name(), "Link");
  std::vector<Gtk::Entry*> entries;
  collect(*dialog, entries);
  ASSERT_EQ(entries.size(), 1u);
  Gtk::Entry& entry = *entries[0];
  EXPECT_EQ(entry.get_text(), "");
  // A refused address leaves the dialog open, so the same entry can be used for the next one.
  // "localhost" has neither a scheme nor a dot, unlike the bare domain accepted below.
  for (const char* refused :
       {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com", "localhost"}) {
    entry.set_text(refused);
    entry.activate();
    pumpEvents();
    EXPECT_EQ(shownDialog(), dialog) << refused;
  }
  std::vector<Gtk::Label*> labels;
  collect(*dialog, labels);
  // The reason for the refusal has to be shown, not just present as a hidden label.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](Gtk::Label* label) {
    return label->get_visible() &&
           label->get_text() == "Only http, https and mailto links can be added";
  }));
  expectDelta(R"([{"insert":"see docs\n"}])");
  entry.set_text("  example.com/docs  ");
  entry.activate();
  pumpEvents();
  EXPECT_EQ(shownDialog(), nullptr);
  expectDelta(
      R"([{"insert":"see "},{"insert":"docs","attributes":{"link":"https://example.com/docs"}},
                  {"insert":"\n"}])");
  // Opened on the link, the dialog shows it; an empty address removes it.
  cursorAt(6);
  pressKey(GDK_KEY_k, GDK_CONTROL_MASK);
  pumpEvents();
  dialog = shownDialog();
  ASSERT_NE(dialog, nullptr);
  // collect() appends, so without this the first element would still be the entry of the dialog
  // that was closed before.
  entries.clear();
  collect(*dialog, entries);
  EXPECT_EQ(entries.at(0)->get_text(), "https://example.com/docs");
  entries.at(0)->set_text("");
  entries.at(0)->activate();
  pumpEvents();
  expectDelta(R"([{"insert":"see docs\n"}])");
}

TEST_F(EditingTest, SetStyleKeepsContentAndUndo) {
  editor_->setDelta(
      parseJson(R"([{"insert":"Text"},{"insert":"\n","attributes":{"list":"bullet"}}])"));
  cursorAt(4);
  typeText("s");
  // A copy of the delta with the typed "s", taken before the style changes.
  const Json before = editor_->delta();
  const double size = fontSize(view());
  editor_->setStyle({.fontScale = 1.5, .lineHeight = 2.0, .isSerif = true, .isDark = true});
  pumpEvents();
  EXPECT_EQ(editor_->delta().dump(), before.dump());
  EXPECT_TRUE(editor_->canUndo());
  // The font scale multiplies the size measured before; dividing the two cancels the units.
  EXPECT_NEAR(fontSize(view()) / size, 1.5, 0.01);
  const std::string family = view().get_style_context()->get_font().get_family();
  EXPECT_NE(family.find("RobotoSerif"), std::string::npos) << family;
  // The line height also has to show as extra space between the wrapped rows of a paragraph.
  EXPECT_GT(view().get_pixels_inside_wrap(), 0);
  // The style is no undo step: this takes back the typed "s", not the new look.
  editor_->undo();
  expectDelta(R"([{"insert":"Text"},{"insert":"\n","attributes":{"list":"bullet"}}])");
  // The typing and the undo each give at least one report.
  EXPECT_TRUE(changes_.size() >= 2u);
}

TEST_F(EditingTest, TheTextSizeFollowsTheWindowWidth) {
  resizeWindow(1200, 720);
  pumpEvents();
  const double wide = fontSize(view());
  resizeWindow(600, 720);
  pumpEvents();
  // The text shrinks with the window, in the ratio 18 to 22, about 0.82, between the widths 600
  // and 1200.
  EXPECT_NEAR(fontSize(view()) / wide, 18.0 / 22.0, 0.01);  // S by window width
}

}  // namespace
}  // namespace zorv::testing
