/*
 * Drives the drop list screen in a real window with made-up key and pointer input, then checks
 * what came of it in the router's location, the filter state, the store and the keyboard focus.
 * The fixture registers a placeholder for drop pages and shows the screen as the root page before
 * a test body runs. Input is followed by pumping the main loop, so that work it queued is done
 * before the checks. Navigating to the root builds the screen anew, so widgets have to be looked
 * up again through page() afterwards.
 */
#include "ui/screens/drop/drop_list_screen.h"

#include <glibmm/main.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/popover.h>
#include <gtkmm/revealer.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "notes/drop_edit_cubit.h"
#include "ui/doc_list/doc_filter_search_text_field.h"
#include "ui/drop_list/drop_list_support.h"
#include "ui/screens/drop/add_drop_button.h"
#include "ui/screens/drop/drop_list_drawer.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/support/pointer_press.h"

namespace zorv::testing {
namespace {

// Its key handler is connected with `false`, so it runs before the window's default handler: shell
// shortcuts see a key before the focused widget does, and a handled key goes no further.
class DropListScreenTest : public DropListTest {
 protected:
  DropListScreenTest() {
    acceptDropRoutes();
    showRoot([] { return Gtk::make_managed<DropListScreen>(); });
    // The window's own keys, as the app's frame wires them.
    window_->signal_key_press_event().connect(
        [this](GdkEventKey* event) { return shell_->handleKey(event); }, false);
  }

  // A key pressed in the window, as the window gets it from the display.
  void pressKey(guint keyval, guint modifiers = 0) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free() drops a reference on the event's window, while gobj() only lends the
    // pointer. Without the extra reference, each key press would take one away from the live
    // window.
    event->key.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = modifiers;
    // An event made by hand has no device, so the seat's keyboard is set for handlers that ask for
    // one.
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(event->key.window));
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    // Emits the event on the window directly and synchronously, not through the display's queue;
    // pumpEvents() below then runs what the handlers left pending.
    window_->event(event);
    gdk_event_free(event);
    pumpEvents();
  }

  Gtk::Widget* focus() { return window_->get_focus(); }
  // The accessible name of the focused control ("" without focus).
  std::string focusName() {
    return focus() ? std::string(focus()->get_accessible()->get_name()) : std::string();
  }
  // Reads the store, not the list, so it shows a deletion before the list has caught up. The drop
  // must still be stored: one in the trash is kept with `deletedAt` set.
  std::optional<std::string> deletedAt(const std::string& id) {
    return blockOn(drops().get(id)).value().deletedAt;
  }
  // The list follows the store after a moment; the test does not wait for that.
  void settle() {
    // Pending work from the last action runs first, so that the reload reads its outcome.
    pumpEvents();
    reload();
  }

  void openDrawer() {
    Gtk::Button* menu = findNamed<Gtk::Button>(page(), "Open the menu");
    // A failed ASSERT leaves only this helper, not the test that called it; the caller's own
    // checks on the drawer then fail.
    ASSERT_NE(menu, nullptr);
    menu->clicked();
    pumpEvents();
  }
  bool drawerOpen() {
    const auto drawers = findAll<DropListDrawer>(page());
    if (drawers.empty())
      return false;
    // get_reveal_child() is the state the revealer is heading for and changes as soon as it is
    // set, so the answer doesn't depend on how far the slide animation has come.
    return dynamic_cast<Gtk::Revealer&>(*drawers.front()->get_parent()).get_reveal_child();
  }
  // The page must hold a drawer, as front() needs a match. Null means that no button in it has
  // this name.
  Gtk::Button* drawerEntry(const std::string& name) {
    return findNamed<Gtk::Button>(*findAll<DropListDrawer>(page()).front(), name);
  }
};

TEST_F(DropListScreenTest, AddMenuStartsADropOfTheChosenType) {
  auto* add = findAll<AddDropButton>(page()).front();
  EXPECT_EQ(add->get_accessible()->get_name(), "New drop");
  add->clicked();
  pumpEvents();
  // Asked for only after the click, so the button may create its popover on demand.
  Gtk::Popover* menu = add->get_popover();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->get_visible());
  Gtk::Button* list = findNamed<Gtk::Button>(*menu, "List");
  ASSERT_NE(list, nullptr);
  EXPECT_NE(findNamed<Gtk::Button>(*menu, "Text"), nullptr);
  list->clicked();
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/drops/new?type=list");
}

TEST_F(DropListScreenTest, CtrlNStartsATextDropOnlyWhileTheListIsOnTop) {
  pressKey(GDK_KEY_n, GDK_CONTROL_MASK);
  EXPECT_EQ(shell_->router().location(), "/drops/new?type=text");
  shell_->router().go("/drops/abc");
  pumpEvents();
  // The location has to stay at /drops/abc: with another page on top, the shortcut must not start
  // a drop.
  pressKey(GDK_KEY_n, GDK_CONTROL_MASK);
  EXPECT_EQ(shell_->router().location(), "/drops/abc");
}

TEST_F(DropListScreenTest, CtrlFOpensTheSearchAndKeepsItOpen) {
  ASSERT_FALSE(filter().state().isSearch);
  pressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  EXPECT_TRUE(filter().state().isSearch);
  // The second press tells opening from toggling: a plain toggle would close the search here.
  pressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  EXPECT_TRUE(filter().state().isSearch);
}

TEST_F(DropListScreenTest, DrawerClosesWithEscapeAndAClickBesideIt) {
  EXPECT_FALSE(drawerOpen());
  openDrawer();
  EXPECT_TRUE(drawerOpen());
  pressKey(GDK_KEY_Escape);
  EXPECT_FALSE(drawerOpen());

  openDrawer();
  ASSERT_TRUE(drawerOpen());
  Gtk::EventBox* scrim = nullptr;
  for (Gtk::EventBox* box : findAll<Gtk::EventBox>(page())) {
    // The scrim has no name to search for, so its style class picks it out among the page's event
    // boxes.
    if (box->get_style_context()->has_class("drawer-scrim"))
      scrim = box;
  }
  ASSERT_NE(scrim, nullptr);
  EXPECT_TRUE(scrim->get_visible());
  GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
  click->button.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
  click->button.button = GDK_BUTTON_PRIMARY;
  // Sent straight to the scrim, so no pointer position is needed to hit it.
  scrim->event(click);
  gdk_event_free(click);
  pumpEvents();
  EXPECT_FALSE(drawerOpen());
  EXPECT_FALSE(scrim->get_visible());
}

TEST_F(DropListScreenTest, TrashEntryTogglesTheTrashAndClosesTheDrawer) {
  openDrawer();
  Gtk::Button* toTrash = drawerEntry("Trash");
  ASSERT_NE(toTrash, nullptr);
  toTrash->clicked();
  pumpEvents();
  EXPECT_TRUE(filter().state().isTrash);
  EXPECT_FALSE(drawerOpen());
  openDrawer();
  // The entry's name depends on the filter: with the trash shown it reads "Leave the trash", so it
  // is looked up anew rather than reusing `toTrash`.
  Gtk::Button* fromTrash = drawerEntry("Leave the trash");
  ASSERT_NE(fromTrash, nullptr);
  fromTrash->clicked();
  pumpEvents();
  EXPECT_FALSE(filter().state().isTrash);
}

TEST_F(DropListScreenTest, DrawerEntriesLeadToTheirScreens) {
  shell_->router().addRoute(routeSettings(), [](const RouteContext&) -> std::optional<RoutePage> {
    return RoutePage{.main = Gtk::make_managed<Gtk::Label>("settings")};
  });
  shell_->router().addRoute(routeAppInfo(), [](const RouteContext&) -> std::optional<RoutePage> {
    return RoutePage{.main = Gtk::make_managed<Gtk::Label>("app info")};
  });
  openDrawer();
  drawerEntry("Settings")->clicked();
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/settings");
  // Returning to the root builds a new screen with its own closed drawer, so the next entry must
  // come from that one.
  shell_->router().go("/");
  pumpEvents();
  openDrawer();
  gboolean handled = FALSE;
  // "popup-menu" is the signal GTK emits for the Menu key or Shift+F10, the keyboard's counterpart
  // to a long press. It returns a boolean, so the emission needs a place to store it.
  g_signal_emit_by_name(drawerEntry("About")->gobj(), "popup-menu", &handled);
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/app-info");
  // A right click does what a long press does.
  shell_->router().go("/");
  pumpEvents();
  openDrawer();
  pressOn(*drawerEntry("About"), GDK_BUTTON_SECONDARY, std::chrono::milliseconds(0));
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/app-info");
  // The data entries close the drawer and open their screens.
  for (const auto& [name, route] :
       {std::pair{"Export data", &routeExports()}, std::pair{"Import data", &routeImports()},
        std::pair{"Downloads", &routeDownloads()}}) {
    // The three routes share one placeholder, so the location alone tells which entry was
    // followed.
    shell_->router().addRoute(*route, [](const RouteContext&) -> std::optional<RoutePage> {
      return RoutePage{.main = Gtk::make_managed<Gtk::Label>("data")};
    });
    shell_->router().go("/");
    pumpEvents();
    openDrawer();
    drawerEntry(name)->clicked();
    pumpEvents();
    EXPECT_EQ(shell_->router().location(), route->path()) << name;
  }
}

TEST_F(DropListScreenTest, CtrlFOpensAndFocusesTheSearchAtEveryWidth) {
  for (const int width : {1200, 479, 360}) {
    SCOPED_TRACE(width);
    resizeWindow(width, 720);
    // The search state outlives a resize: after the pass at 1200 it is still open, so it is closed
    // before the pass at 479. Otherwise Ctrl+F would have nothing to open.
    if (filter().state().isSearch)
      filter().toggleSearch();
    pumpEvents();
    pressKey(GDK_KEY_f, GDK_CONTROL_MASK);
    EXPECT_TRUE(filter().state().isSearch);
    EXPECT_EQ(focusName(), "Search");
    // The name alone could belong to another control called "Search"; the type proves that the
    // text field itself has the focus.
    EXPECT_NE(dynamic_cast<DocFilterSearchTextField*>(focus()), nullptr);
  }
}

TEST_F(DropListScreenTest, EscapeClearsTheSearchThenClosesItAndTheKeysGoToTheList) {
  // Gives the list a row that can take the focus once the search closes.
  addDrop([](DropDoc& drop) { drop.title = "Plan"; });
  reload();
  for (const int width : {1200, 400}) {
    SCOPED_TRACE(width);
    resizeWindow(width, 720);
    pressKey(GDK_KEY_f, GDK_CONTROL_MASK);
    auto* field = dynamic_cast<DocFilterSearchTextField*>(focus());
    ASSERT_NE(field, nullptr);
    field->set_text("pl");
    // Checked without pumping events: the field passes its text to the filter at once.
    EXPECT_EQ(filter().state().searchText, "pl");
    pressKey(GDK_KEY_Escape);
    EXPECT_EQ(field->get_text(), "");
    EXPECT_EQ(filter().state().searchText, "");
    EXPECT_TRUE(filter().state().isSearch);
    // The first Escape only empties the text; the same field widget must survive it and keep the
    // focus, so that typing can go on.
    EXPECT_EQ(focus(), field);
    pressKey(GDK_KEY_Escape);
    EXPECT_FALSE(filter().state().isSearch);
    EXPECT_EQ(focusName(), "Plan");
  }
}

TEST_F(DropListScreenTest, DeleteTrashesTheFocusedDropAndUndoBringsItBack) {
  const DropDoc first = addDrop([](DropDoc& drop) { drop.title = "First"; });
  const DropDoc second = addDrop([](DropDoc& drop) { drop.title = "Second"; });
  reload();
  // Searches afresh on each call, because a reload may replace or remove rows; null means the row
  // is gone.
  auto row = [this](const std::string& title) { return findNamed<DropListItem>(page(), title); };
  row("First")->grab_focus();
  pressKey(GDK_KEY_Delete);
  EXPECT_TRUE(deletedAt(first.id).has_value());
  EXPECT_EQ(shell_->messageText(), "Moved to the trash");
  auto* undo = findNamed<Gtk::Button>(*shell_, "Undo");
  ASSERT_NE(undo, nullptr);
  ASSERT_TRUE(undo->is_visible());
  undo->clicked();
  pumpEvents();
  EXPECT_EQ(deletedAt(first.id), std::nullopt);
  EXPECT_FALSE(shell_->messageShown());

  // From the keyboard: Ctrl+Z while the message shows, also after the list lost the row.
  settle();
  row("Second")->grab_focus();
  pressKey(GDK_KEY_Delete);
  settle();
  EXPECT_EQ(row("Second"), nullptr);
  // "First" is the only row left, so the focus must move there instead of being lost with the
  // deleted row.
  EXPECT_EQ(focusName(), "First");
  pressKey(GDK_KEY_z, GDK_CONTROL_MASK);
  EXPECT_EQ(deletedAt(second.id), std::nullopt);
  EXPECT_FALSE(shell_->messageShown());
}

TEST_F(DropListScreenTest, BackFromADropTheFocusReturnsToItsRow) {
  std::vector<DropDoc> added;
  for (int i = 0; i < 30; ++i)
    added.push_back(addDrop([i](DropDoc& drop) { drop.title = "Drop " + std::to_string(i); }));
  reload();
  // A drop page that holds the focus, as the editor does.
  shell_->router().addRoute(routeDropGet(), [](const RouteContext&) -> std::optional<RoutePage> {
    auto* field = Gtk::make_managed<Gtk::Entry>();
    // The field is not in the window until the router has placed the returned page, so grabbing
    // the focus waits for an idle callback, which pumpEvents() runs.
    Glib::signal_idle().connect_once([field] { field->grab_focus(); });
    return RoutePage{.main = field};
  });
  const auto openAndGoBack = [this](const std::string& location) {
    // The page gives the focus back to what held it before (the search field) unless the list
    // takes it.
    findNamed<Gtk::Entry>(page(), "Search")->grab_focus();
    shell_->router().go(location);
    pumpEvents();
    ASSERT_NE(dynamic_cast<Gtk::Entry*>(focus()), nullptr);
    shell_->router().pop();
    pumpEvents();
  };
  DropEditCubit& editor = services().get<DropEditCubit>();
  // The oldest drop is last in the list, far below the view.
  const DropDoc& open = added.front();
  // The placeholder page loads nothing, so the test puts the drop into the DropEditCubit itself
  // before navigating.
  ASSERT_TRUE(blockOn(editor.load(open.id)));
  openAndGoBack("/drops/" + open.id);
  EXPECT_EQ(focusName(), open.title);

  // A drop made a moment ago gets the focus once the list shows it.
  ASSERT_TRUE(blockOn(editor.load(std::nullopt)));
  openAndGoBack("/drops/new");
  // The new drop has no row until the list reloads, so the focus can be checked only after this.
  settle();
  EXPECT_EQ(focusName(), "Untitled drop");
}

TEST_F(DropListScreenTest, TabLeadsThroughTheBarAndTheListToTheAddButton) {
  for (int i = 0; i < 3; ++i)
    addDrop([i](DropDoc& drop) { drop.title = "Drop " + std::to_string(i); });
  reload();
  findNamed<Gtk::Button>(page(), "Open the menu")->grab_focus();
  std::vector<std::string> met;
  // The bound ends the walk if Tab circles without reaching the add button; the check on the last
  // name then fails.
  for (int i = 0; i < 20; ++i) {
    // Qualified because the fixture's own pressKey() hides the free function that takes a window.
    zorv::testing::pressKey(*window_, GDK_KEY_Tab);
    pumpEvents();
    met.push_back(focusName());
    if (met.back() == "New drop")
      break;
  }
  ASSERT_FALSE(met.empty());
  EXPECT_EQ(met.back(), "New drop");
  const auto at = [&met](const std::string& name) {
    // A name that was not met yields met.size(), past every real index, so a missing "Search" or
    // "Drop 2" fails the comparison where it stands on the left.
    return std::find(met.begin(), met.end(), name) - met.begin();
  };
  EXPECT_LT(at("Search"), at("Drop 2"));
  // Newest first: "Drop 2" was added last, with the latest change time, so Tab meets it before
  // "Drop 0".
  EXPECT_LT(at("Drop 2"), at("Drop 0"));
}

}  // namespace
}  // namespace zorv::testing
