/*
 * Opens the drop editing screen through its routes and checks what it shows, where the focus goes
 * and what reaches the store. A visit runs from a location to the loaded drop in the editor cubit,
 * then through the title field and the text or list editor back into that cubit, whose delayed
 * save is written by a flush or when the screen closes. The clock stands still in these tests, so
 * a save that waits for time to pass does not happen by itself. Raw records and file sizes show
 * whether anything was written.
 */
#include "ui/screens/drop/drop_edit_screen.h"

#include <gtkmm/clipboard.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/translations.h"
#include "documents/json.h"
#include "notes/doc_filter_cubit.h"
#include "storage/deleted_store.h"
#include "storage/local_database.h"
#include "structured/drop_text.h"
#include "ui/drop_edit/drop_edit_support.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/editor/rich_text_editor.h"
#include "ui/frame/max_width_container.h"
#include "ui/index_list/index_list.h"
#include "ui/screens/drop/drop_helper_screen.h"
#include "ui/screens/drop/drop_title_field.h"
#include "ui/screens/drop/drop_view.h"
#include "ui/screens/drop/list_menu_button.h"
#include "ui/sheets/copy_as_modal.h"

namespace zorv::testing {
namespace {

// Builds a drop in memory; a test has to pass it to store() before opening it. The newline added
// here ends the last line of the body, so an empty text still gives one empty line.
DropDoc textDrop(const std::string& title, const std::string& text) {
  DropDoc drop;
  drop.area = "work";
  drop.title = title;
  drop.body = {Json{{"insert", text + "\n"}}};
  return drop;
}

class DropEditScreenTest : public DropScreensTest {
 protected:
  void open(const DropDoc& drop) { go("/drops/" + drop.id); }

  Gtk::Button* readonlySwitch() {
    return findNamed<Gtk::Button>(page(), tr("drop.edit.readonlySwitch"));
  }
  // Needs a page that shows the switch, since the button is used without a null check.
  std::string switchIcon() { return findAll<Gtk::Image>(*readonlySwitch()).at(0)->get_icon_name(); }
  bool showsView() { return !findAll<DropView>(page()).empty(); }
  bool showsEditor() { return !findAll<RichTextEditor>(page()).empty(); }
  // Returns the record as raw JSON from the database, so a comparison covers the fields that a
  // DropDoc would not show a difference in.
  std::optional<Json> record(const std::string& id) {
    return drops().database().get(drops().name(), id);
  }
  // Complements record(): a write that stores the same content again leaves the record equal but
  // can still make the file grow.
  std::uintmax_t storeFileSize() {
    return std::filesystem::file_size(databaseFolder(dataDir_) / databaseFileName(drops().name()));
  }
};

TEST_F(DropEditScreenTest, AppReadOnlyShowsTheViewUntilALongPressOnTheEyeForThisVisit) {
  // This is the setting for the whole app. The drop itself carries no lock, which is why the eye
  // can lift the view for one visit.
  settings_->toggleReadOnly();
  const DropDoc drop = store(textDrop("Plan", "Buy milk"));
  open(drop);
  EXPECT_TRUE(showsView());
  EXPECT_FALSE(showsEditor());
  EXPECT_EQ(switchIcon(), "view-reveal-symbolic");

  // A plain tap must not unlock anything while the app is read-only; that takes a long press.
  readonlySwitch()->clicked();
  pumpEvents();
  EXPECT_TRUE(showsView());

  longPress(*readonlySwitch());
  EXPECT_TRUE(showsEditor());
  EXPECT_FALSE(showsView());
  EXPECT_EQ(switchIcon(), "view-conceal-symbolic");

  // A right click counts as a long press and goes back to the view, so the gesture works in both
  // directions.
  rightClick(*readonlySwitch());
  EXPECT_TRUE(showsView());

  // Unlocks the drop once more before leaving. Otherwise the view found on return would prove
  // nothing about forgetting the unlocked state.
  rightClick(*readonlySwitch());
  go("/");
  open(drop);
  EXPECT_TRUE(showsView());
  EXPECT_FALSE(showsEditor());
}

TEST_F(DropEditScreenTest, TheEyeOfAReadOnlyDropIgnoresTapsAndAnEditableDropTogglesTheView) {
  DropDoc locked = textDrop("Locked", "Text");
  // This lock belongs to the drop and is stored with it, unlike the app's read-only setting.
  locked.options.readonly = true;
  open(store(locked));
  EXPECT_TRUE(showsView());
  readonlySwitch()->clicked();
  pumpEvents();
  EXPECT_TRUE(showsView());
  EXPECT_EQ(switchIcon(), "view-reveal-symbolic");

  open(store(textDrop("Open", "Text")));
  EXPECT_TRUE(showsEditor());
  // The icon tells why the editor is shown: a pencil when nothing is locked, the concealed eye
  // when a lock was lifted for this visit.
  EXPECT_EQ(switchIcon(), "document-edit-symbolic");
  readonlySwitch()->clicked();
  pumpEvents();
  EXPECT_TRUE(showsView());
  EXPECT_EQ(switchIcon(), "view-reveal-symbolic");
  // Nothing locks this drop, so a long press changes nothing.
  longPress(*readonlySwitch());
  EXPECT_TRUE(showsView());
  rightClick(*readonlySwitch());
  EXPECT_TRUE(showsView());
  // The view was chosen by a tap, so another tap leads back to the editor.
  readonlySwitch()->clicked();
  pumpEvents();
  EXPECT_TRUE(showsEditor());
}

TEST_F(DropEditScreenTest, TheToolbarSitsWhereTheSettingsSayAndStyleChangesKeepTheEditor) {
  open(store(textDrop("Styled", "Text")));
  // The address is kept for comparison. The same widget after the style changes means that the
  // cursor and the text being edited were not thrown away.
  RichTextEditor* const editorWidget = findAll<RichTextEditor>(page()).at(0);
  settings_->toggleFontScale();
  settings_->toggleIsSerif();
  pumpEvents();
  EXPECT_EQ(findAll<RichTextEditor>(page()).at(0), editorWidget);

  enum class Place { none, above, below };
  struct Case {
    bool hideEdPanel;
    bool bottomEdPanel;
    Place expected;
  };
  // Hiding wins over the position: with both settings on there is no toolbar at all.
  const std::vector<Case> cases = {
      {false, false, Place::above},
      {false, true, Place::below},
      {true, true, Place::none},
      {true, false, Place::none},
  };
  for (const auto& c : cases) {
    // The settings are changed through toggles, so each one is flipped only when it differs from
    // the case. The table can then be put in another order without changing its meaning.
    if (settings_->state().hideEdPanel != c.hideEdPanel)
      settings_->toggleHideEdPanel();
    if (settings_->state().bottomEdPanel != c.bottomEdPanel)
      settings_->toggleBottomEdPanel();
    pumpEvents();
    SCOPED_TRACE(std::to_string(c.hideEdPanel) + std::to_string(c.bottomEdPanel));
    const auto toolbars = findAll<EditorToolbar>(page());
    ASSERT_EQ(toolbars.size(), c.expected == Place::none ? 0u : 1u);
    if (c.expected == Place::none)
      continue;
    RichTextEditor* rich = findAll<RichTextEditor>(page()).at(0);
    // Toolbar and editor are looked up among the children of one parent. The lower index comes
    // first, so it stands above the other.
    const auto children = rich->get_parent()->get_children();
    const auto at = [&children](Gtk::Widget* widget) {
      return std::find(children.begin(), children.end(), widget) - children.begin();
    };
    EXPECT_EQ(at(toolbars[0]) < at(rich), c.expected == Place::above);
  }
}

TEST_F(DropEditScreenTest, AnUnknownIdShowsNotFoundWithoutAnEditorAndLeavesTheOpenDropAlone) {
  const DropDoc drop = store(textDrop("Kept", "Body"));
  open(drop);
  // Taken while the drop is open, to be compared after the failed visit and after leaving.
  const auto before = record(drop.id);

  go("/drops/missing");
  EXPECT_TRUE(showsText(page(), tr("app.elementNotFound")));
  EXPECT_FALSE(showsEditor());
  EXPECT_TRUE(findAll<DropTitleField>(page()).empty());
  EXPECT_EQ(findNamed(page(), tr("drop.edit.copy")), nullptr);
  // A failed load leaves the editor holding the earlier drop. Closing the page must then not write
  // to that drop either, as the last check confirms.
  EXPECT_EQ(editor().state().id, drop.id);
  go("/");
  EXPECT_EQ(record(drop.id), before);
}

TEST_F(DropEditScreenTest, TypedTitleAndTextAreSavedWhenTheScreenCloses) {
  go("/drops/new?type=text");
  const std::string id = editor().state().id;
  ASSERT_FALSE(id.empty());
  findAll<DropTitleField>(page()).at(0)->set_text("Заметка");
  auto buffer = findAll<RichTextEditor>(page()).at(0)->textView().get_buffer();
  // The pair of user action calls makes the insertion look like typing to the text buffer, as
  // opposed to text set by the program.
  buffer->begin_user_action();
  buffer->insert_at_cursor("Hello");
  buffer->end_user_action();
  pumpEvents();
  // Time stands still, so only leaving the screen writes the delayed save.
  EXPECT_EQ(stored(id).title, "");
  // Leaving must save both parts: the title from its field and the text from the buffer.
  go("/");
  EXPECT_EQ(stored(id).title, "Заметка");
  EXPECT_EQ(dropToText(stored(id)), "Hello");
}

TEST_F(DropEditScreenTest, NothingIsEditableUntilTheScreensOwnDropIsOpen) {
  // This drop is opened and left first so that the editor still holds it when the new one is
  // requested.
  const DropDoc before = store(textDrop("Before", "Old text"));
  open(before);
  go("/");
  // The new drop is still being stored: the page must not offer the drop open before it,
  // whose fields the form ignores, so whatever was typed there would be lost.
  shell_->router().go("/drops/new?type=list");
  // No events have been pumped since the navigation, so these checks see the page in the short
  // time before its own drop is ready.
  EXPECT_TRUE(findAll<DropTitleField>(page()).empty());
  EXPECT_FALSE(showsEditor());
  EXPECT_EQ(findNamed(page(), tr("drop.edit.copy")), nullptr);

  pumpEvents();
  const std::string id = editor().state().id;
  // ASSERT, because with the old id the rest of the test would type into the wrong drop.
  ASSERT_NE(id, before.id);
  ASSERT_EQ(findAll<DropTitleField>(page()).size(), 1u);
  findAll<DropTitleField>(page())[0]->set_text("Shopping");
  ASSERT_EQ(findAll<IndexList>(page()).size(), 1u);
  EXPECT_NE(findNamed(page(), tr("drop.edit.copy")), nullptr);
  go("/");
  // The typed title went to the new drop, and the one opened earlier kept its own.
  EXPECT_EQ(stored(id).title, "Shopping");
  EXPECT_EQ(stored(before.id).title, "Before");
}

// The pixels of `widget` that differ from its top-left one, drawn offscreen.
int inkPixels(Gtk::Widget& widget) {
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  // ARGB32 takes four bytes for a pixel, which is where the factor 4 below comes from. Rows may be
  // padded, so the step from row to row is the stride and not the width times 4.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(widget.gobj(), cr->cobj());
  // Cairo may still hold back drawing, so the surface is flushed before its bytes are read
  // directly.
  surface->flush();
  const unsigned char* data = surface->get_data();
  const auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(data + y * surface->get_stride() + x * 4);
  };
  int ink = 0;
  // The top-left pixel serves as the background colour. The widget must have a size by now, since
  // that pixel is compared with the others.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      ink += pixel(x, y) != pixel(0, 0) ? 1 : 0;
  }
  return ink;
}

TEST_F(DropEditScreenTest, TheTitleLinesUpWithTheBodyAndShowsItsHintWhileFocused) {
  go("/drops/new?type=text");
  pumpEvents();
  DropTitleField& title = *findAll<DropTitleField>(page()).at(0);
  Gtk::TextView& body = findAll<RichTextEditor>(page()).at(0)->textView();
  int layoutX = 0;
  int layoutY = 0;
  // The title's text starts some way inside its widget. This offset is added when the position is
  // translated to the page, so the comparison is between letters and not between widget borders.
  title.get_layout_offsets(layoutX, layoutY);
  int titleX = 0;
  int unused = 0;
  title.translate_coordinates(page(), layoutX, 0, titleX, unused);
  Gdk::Rectangle first;
  // The text view needs two steps: the first character's place in the buffer is turned into a
  // place in the widget, and that into a place on the page.
  body.get_iter_location(body.get_buffer()->begin(), first);
  int windowX = 0;
  body.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, first.get_x(), 0, windowX, unused);
  int bodyX = 0;
  body.translate_coordinates(page(), windowX, 0, bodyX, unused);
  // Both values are now horizontal positions on the page, and a difference of up to 2 pixels is
  // accepted.
  EXPECT_NEAR(titleX, bodyX, 2);

  // Focused and empty: the hint still shows (more than a text cursor's ink).
  title.grab_focus();
  pumpEvents();
  // Without the focus the next check would pass for the ordinary hint and say nothing about the
  // focused state.
  ASSERT_TRUE(title.has_focus());
  EXPECT_GT(inkPixels(title), 150);
}

TEST_F(DropEditScreenTest, OpeningAndClosingADropWritesNothing) {
  DropDoc rich = textDrop("Rich", "");
  // Bold text, a link and a bullet item would show any rewriting that the editor does while
  // loading a formatted body.
  rich.body = {
      Json{{"insert", "Bold"}, {"attributes", {{"bold", true}}}}, Json{{"insert", " and a "}},
      Json{{"insert", "link"}, {"attributes", {{"link", "https://example.com"}}}},
      Json{{"insert", "\nitem"}}, Json{{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}}};
  DropDoc list = textDrop("List", "");
  list.type = DropType::list;
  // Entries without an identifier get one when first shown, so this list has them already.
  list.body = {Json{{"check", true},
                    {"title", true},
                    {"description", false},
                    {"label", false},
                    {"date", false},
                    {"count", false},
                    {"link", false},
                    {"delete", false}},
               Json{{"id", "e1"}, {"title", "one"}, {"check", false}}};
  DropDoc locked = textDrop("Locked", "Text");
  locked.options.readonly = true;
  // All three drops are stored before the loop begins, so from here on the file can change only
  // through opening and closing.
  for (const DropDoc& drop : {store(rich), store(list), store(locked)}) {
    SCOPED_TRACE(drop.title);
    const auto before = record(drop.id);
    const auto size = storeFileSize();
    open(drop);
    go("/");
    // The record must be equal and the file must have the same size, which rules out a changed
    // body as well as a needless save of the same one.
    EXPECT_EQ(record(drop.id), before);
    EXPECT_EQ(storeFileSize(), size);
  }
}

TEST_F(DropEditScreenTest, AListDropShowsItsTitleFieldAndTheListEditor) {
  DropDoc list = textDrop("Groceries", "");
  list.type = DropType::list;
  // The first element of the body holds the list's own flags and the entries follow it, so
  // "Apples" is at index 1 in the checks below.
  list.body = {Json{{"check", true}}, Json{{"id", "e1"}, {"title", "Apples"}, {"check", false}}};
  const DropDoc saved = store(list);
  open(saved);
  ASSERT_EQ(findAll<DropTitleField>(page()).size(), 1u);
  EXPECT_EQ(findAll<DropTitleField>(page())[0]->get_text(), "Groceries");
  ASSERT_EQ(findAll<IndexList>(page()).size(), 1u);
  EXPECT_FALSE(showsEditor());
  // Ticking the entry goes through the form into the stored body.
  const auto boxes = findAll<Gtk::CheckButton>(*findAll<IndexList>(page())[0]);
  // ASSERT, because the next line uses the first box.
  ASSERT_FALSE(boxes.empty());
  boxes[0]->set_active(true);
  pumpEvents();
  // Writes the delayed save while the screen is still open, since the clock will not bring it
  // about.
  blockOn(editor().flush());
  const auto stored = record(saved.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["body"][1]["check"], true);
  EXPECT_EQ((*stored)["body"][1]["title"], "Apples");
}

TEST_F(DropEditScreenTest, CopyPutsTitleBlankLineAndTextOnTheClipboard) {
  // The title is empty on purpose. The copied text keeps its place, so the result is an empty
  // title line, a blank line and the text: "\n\nSome text".
  open(store(textDrop("", "Some text")));
  // A long press offers the other formats and copies nothing yet.
  longPress(*findNamed<Gtk::Button>(page(), tr("drop.edit.copy")));
  EXPECT_EQ(findAll<CopyAsModal>(*shell_).size(), 1u);
  EXPECT_FALSE(shell_->messageShown());
  // Closed before the plain click, so that the message checked below comes from copying alone.
  shell_->closeSheet();

  findNamed<Gtk::Button>(page(), tr("drop.edit.copy"))->clicked();
  // wait_for_text() keeps the main loop running until the clipboard answers, so no pumping is
  // needed before it.
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "\n\nSome text");
  EXPECT_EQ(shell_->messageText(), tr("data.copiedAsText"));
}

TEST_F(DropEditScreenTest, TheListMenuWritesPendingTypingBeforeItsSheetOpens) {
  const DropDoc drop = store(textDrop("Before", "Text"));
  open(drop);
  // Typed but not yet saved. The sheet works on stored data, so it would show the old title if the
  // menu did not save first.
  findAll<DropTitleField>(page()).at(0)->set_text("After");
  auto* menuButton = findAll<ListMenuButton>(page()).at(0);
  menuButton->clicked();
  pumpEvents();
  // 1200 wide but two panels off: the helper is not beside the editor, so the menu offers it.
  const auto entries = labelTexts(menuButton->menu());
  EXPECT_EQ(entries, (std::vector<std::string>{tr("drop.toggle.flows"), tr("drop.toggle.readIn"),
                                               tr("app.drawer.dropHelper")}));
  findNamed<Gtk::Button>(menuButton->menu(), tr("drop.toggle.readIn"))->clicked();
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
  // The screen is still open and the clock has not moved, so it was the menu that wrote the title.
  EXPECT_EQ(stored(drop.id).title, "After");
  shell_->closeSheet();

  // With two panels the helper stands beside the editor, and the menu no longer offers it.
  settings_->toggleTwoPanelEnabled();
  // Looked up again in case the change of layout replaced the button; the old pointer could be
  // stale.
  menuButton = findAll<ListMenuButton>(page()).at(0);
  menuButton->clicked();
  pumpEvents();
  EXPECT_FALSE(showsText(menuButton->menu(), tr("app.drawer.dropHelper")));
  findNamed<Gtk::Button>(menuButton->menu(), tr("drop.toggle.flows"))->clicked();
  pumpEvents();
  EXPECT_TRUE(shell_->sheetOpen());
}

TEST_F(DropEditScreenTest, TheEditRouteHasTheReadingListBesideIt) {
  open(store(textDrop("Side", "Text")));
  auto* frame = dynamic_cast<MaxWidthContainer*>(&page());
  ASSERT_NE(frame, nullptr);
  // The frame keeps its two parts apart: the editor screen is the main widget and the helper the
  // side widget. A cast to the wrong type gives null and fails the check.
  EXPECT_NE(dynamic_cast<DropEditScreen*>(frame->mainWidget()), nullptr);
  // ASSERT, because the side widget is dereferenced in the checks that follow.
  ASSERT_NE(dynamic_cast<DropHelperScreen*>(frame->sideWidget()), nullptr);
  // As a panel the helper has no way back, only its help icon.
  EXPECT_NE(findNamed(*frame->sideWidget(), tr("drop.helper.help")), nullptr);
  EXPECT_EQ(findNamed(*frame->sideWidget(), tr("app.ux.back")), nullptr);
}

TEST_F(DropEditScreenTest, TheCursorStartsInTheTitleOfANewOrUntitledDropElseInTheBody) {
  // The focus may be on a widget deep inside the part, such as a row's field in the list, so
  // descendants count too. With no focus at all the answer is false.
  const auto focusedIn = [this](Gtk::Widget& part) {
    const Gtk::Widget* focus = window_->get_focus();
    return focus != nullptr && (focus == &part || focus->is_ancestor(part));
  };
  DropDoc list = textDrop("Groceries", "");
  list.type = DropType::list;
  list.body = {Json{{"check", true}}, Json{{"id", "e1"}, {"title", "Apples"}}};
  const std::string titled = "/drops/" + store(textDrop("Plan", "Buy milk")).id;
  struct Case {
    const char* name;
    std::string location;
    bool inTitle;
  };
  // The order matters: the second "titled" case has to follow the first directly, so that its drop
  // is the one the editor still holds.
  const std::vector<Case> cases = {
      {"new text drop", "/drops/new?type=text", true},
      {"new list drop", "/drops/new?type=list", true},
      {"titled", titled, false},
      // The drop open already: the editor publishes nothing new.
      {"titled, opened again", titled, false},
      {"untitled", "/drops/" + store(textDrop("", "Some text")).id, true},
      {"titled list", "/drops/" + store(list).id, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the previous case's screen first, so each case opens a new one and places the cursor
    // afresh.
    go("/");
    go(c.location);
    DropTitleField* title = findAll<DropTitleField>(page()).at(0);
    EXPECT_EQ(focusedIn(*title), c.inTitle);
    const auto lists = findAll<IndexList>(page());
    // The cast gives both branches the common type Gtk::Widget&. A page without a list has the
    // text editor, so at(0) finds one.
    Gtk::Widget& body =
        lists.empty() ? static_cast<Gtk::Widget&>(findAll<RichTextEditor>(page()).at(0)->textView())
                      : *lists.at(0);
    // Together with the check of the title, this demands that exactly one of the two parts has the
    // focus.
    EXPECT_EQ(focusedIn(body), !c.inTitle);
  }
}

TEST_F(DropEditScreenTest, EnterAndTabLeadFromTheTitleIntoTheTextAndEscapeGoesBack) {
  // Without a title the cursor starts in the title field, which is where the walk by keyboard
  // begins.
  go("/drops/" + store(textDrop("", "Text")).id);
  DropTitleField* title = findAll<DropTitleField>(page()).at(0);
  Gtk::TextView& text = findAll<RichTextEditor>(page()).at(0)->textView();
  EditorToolbar* toolbar = findAll<EditorToolbar>(page()).at(0);
  ASSERT_EQ(window_->get_focus(), title);
  pressKey(*window_, GDK_KEY_Return);
  EXPECT_EQ(window_->get_focus(), &text);
  title->grab_focus();
  // The toolbar stands between them on screen, but Tab skips it.
  pressKey(*window_, GDK_KEY_Tab);
  EXPECT_EQ(window_->get_focus(), &text);
  // Out of the text (Ctrl+Tab) the toolbar comes next, and Shift+Tab leads back.
  const auto moveFocus = [this](GtkDirectionType direction) {
    // Emits the window's own signal for moving the focus in place of a key press, so the test does
    // not depend on what the text view does with the Tab key.
    g_signal_emit_by_name(window_->gobj(), "move-focus", direction);
  };
  moveFocus(GTK_DIR_TAB_FORWARD);
  ASSERT_NE(window_->get_focus(), nullptr);
  EXPECT_TRUE(window_->get_focus()->is_ancestor(*toolbar));
  moveFocus(GTK_DIR_TAB_BACKWARD);
  EXPECT_EQ(window_->get_focus(), &text);
  // Going back from the text skips the toolbar as well and ends in the title.
  moveFocus(GTK_DIR_TAB_BACKWARD);
  EXPECT_EQ(window_->get_focus(), title);

  // Escape is pressed with the focus in the text, to show that the text view does not swallow it:
  // the screen closes and the root page is shown.
  text.grab_focus();
  pressEscape(*window_);
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/");
}

TEST_F(DropEditScreenTest, ANewDropLeftBlankIsRemovedAndOneWithAnythingInItIsKept) {
  const auto typeTitle = [this](const std::string& text) {
    findAll<DropTitleField>(page()).at(0)->set_text(text);
  };
  struct Case {
    const char* name;
    std::string location;
    std::function<void()> edit;
    bool kept;
    // Empty by default, so only the case that leaves a title behind has to name one.
    std::string title = "";
  };
  // Stored in advance, so opening it does not make it a new drop. It is as blank as an untouched
  // one, yet it has to survive.
  const DropDoc blank = store(textDrop("", ""));
  // A changed option does not count as content, but a tag does. A title typed and then erased also
  // keeps the drop, so the decision does not rest on the final text alone.
  const std::vector<Case> cases = {
      {"untouched text drop", "/drops/new?type=text", [] {}, false},
      {"untouched list drop", "/drops/new?type=list", [] {}, false},
      {"only options", "/drops/new", [this] { editor().toggleOption("blur"); }, false},
      // Time stands still: the title waits for its delayed save when the screen goes.
      {"title typed a moment ago", "/drops/new", [&] { typeTitle("Идея"); }, true, "Идея"},
      {"only a tag", "/drops/new", [this] { editor().setTags({"idea"}); }, true},
      {"typed and erased again", "/drops/new",
       [&] {
         typeTitle("x");
         typeTitle("");
       },
       true},
      {"a blank drop stored before", "/drops/" + blank.id, [] {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    go(c.location);
    // The id is read while the drop is open, because afterwards it is needed to look for a record
    // that may be gone.
    const std::string id = editor().state().id;
    ASSERT_FALSE(id.empty());
    c.edit();
    pressEscape(*window_);
    pumpEvents();
    // The screen has to be closed by now, since it is the closing that removes or saves the drop.
    ASSERT_EQ(shell_->router().location(), "/");
    // Looks for the raw record first. stored() is used below for the kept drops, whose record is
    // there to be read.
    EXPECT_EQ(record(id).has_value(), c.kept);
    if (c.kept) {
      EXPECT_EQ(stored(id).title, c.title);
    }
    // A removed drop may have been synced already: its deletion is logged for the other devices.
    EXPECT_EQ(blockOn(services().get<DeletedStore>().get(id)).has_value(), !c.kept);
  }
}

}  // namespace
}  // namespace zorv::testing
