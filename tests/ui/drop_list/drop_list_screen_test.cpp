#include "ui/screens/drop/drop_list_screen.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/popover.h>
#include <gtkmm/revealer.h>

#include <string>
#include <vector>

#include "ui/drop_list/drop_list_support.h"
#include "ui/screens/drop/add_drop_button.h"
#include "ui/screens/drop/drop_list_drawer.h"

namespace zorv::testing {
namespace {

class DropListScreenTest : public DropListTest {
 protected:
  DropListScreenTest() {
    acceptDropRoutes();
    showRoot([] { return Gtk::make_managed<DropListScreen>(); });
  }

  // A key pressed in the window, as the window gets it from the display.
  void pressKey(guint keyval, guint modifiers = 0) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = modifiers;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(event->key.window));
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    window_->event(event);
    gdk_event_free(event);
    pumpEvents();
  }

  void openDrawer() {
    Gtk::Button* menu = findNamed<Gtk::Button>(page(), "Open the menu");
    ASSERT_NE(menu, nullptr);
    menu->clicked();
    pumpEvents();
  }
  bool drawerOpen() {
    const auto drawers = findAll<DropListDrawer>(page());
    if (drawers.empty())
      return false;
    return dynamic_cast<Gtk::Revealer&>(*drawers.front()->get_parent()).get_reveal_child();
  }
  Gtk::Button* drawerEntry(const std::string& name) {
    return findNamed<Gtk::Button>(*findAll<DropListDrawer>(page()).front(), name);
  }
};

TEST_F(DropListScreenTest, AddMenuStartsADropOfTheChosenType) {
  auto* add = findAll<AddDropButton>(page()).front();
  EXPECT_EQ(add->get_accessible()->get_name(), "New drop");
  add->clicked();
  pumpEvents();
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
  pressKey(GDK_KEY_n, GDK_CONTROL_MASK);
  EXPECT_EQ(shell_->router().location(), "/drops/abc");
}

TEST_F(DropListScreenTest, CtrlFOpensTheSearchAndKeepsItOpen) {
  ASSERT_FALSE(filter().state().isSearch);
  pressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  EXPECT_TRUE(filter().state().isSearch);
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
    if (box->get_style_context()->has_class("drawer-scrim"))
      scrim = box;
  }
  ASSERT_NE(scrim, nullptr);
  EXPECT_TRUE(scrim->get_visible());
  GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
  click->button.window = GDK_WINDOW(g_object_ref(window_->get_window()->gobj()));
  click->button.button = GDK_BUTTON_PRIMARY;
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
  shell_->router().go("/");
  pumpEvents();
  openDrawer();
  gboolean handled = FALSE;
  g_signal_emit_by_name(drawerEntry("About")->gobj(), "popup-menu", &handled);
  pumpEvents();
  EXPECT_EQ(shell_->router().location(), "/app-info");
  // The data entries close the drawer and open their screens.
  for (const auto& [name, route] :
       {std::pair{"Export data", &routeExports()}, std::pair{"Import data", &routeImports()},
        std::pair{"Downloads", &routeDownloads()}}) {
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

}  // namespace
}  // namespace zorv::testing
