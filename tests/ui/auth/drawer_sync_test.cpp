/*
 * Shows the drop list drawer, or a single command tile, as the root page and checks how it reacts
 * to presses and to state changed behind it. Tests alter services such as the sync queue, the held
 * deletions or the current account, turn the loop so the widgets catch up, and then look entries
 * up by their translated text. Commands whose timing matters are replaced by one that the test
 * holds open and releases by hand. Work that ends asynchronously is awaited with a condition
 * rather than a fixed delay.
 */
#include <gtkmm/button.h>

#include <stdexcept>
#include <string>

#include "runtime/sleep.h"
#include "sync/held_deletions.h"
#include "sync/sync_stack.h"
#include "ui/auth/auth_support.h"
#include "ui/screens/auth/auth_list_tile.h"
#include "ui/screens/auth/sync_command_tile.h"
#include "ui/screens/drop/drop_list_drawer.h"

namespace zorv::testing {
namespace {

class DrawerSyncTest : public AuthTest {
 protected:
  // The callback given to the drawer counts into closed_, so a test can tell a press that asks to
  // close the drawer from one that leaves it open.
  void showDrawer() {
    showRoot([this] { return Gtk::make_managed<DropListDrawer>([this] { ++closed_; }); });
  }
  Gtk::Button* entry(const std::string& name) { return findNamed<Gtk::Button>(page(), name); }
  // Shown: the widget and all its parents up to the page are visible.
  bool shown(const std::string& name) {
    // A name that is not found gives null, which skips the loop and fails the final comparison, so
    // a missing entry counts as not shown instead of crashing.
    Gtk::Widget* widget = entry(name);
    for (; widget != nullptr && widget != &page(); widget = widget->get_parent()) {
      if (!widget->get_visible())
        return false;
    }
    return widget == &page();
  }
  // The name carries the current queue size, so it has to be built again after each push. With two
  // entries queued the count is "2", and a name kept from before would no longer match.
  std::string syncName() const {
    return tr("app.drawer.sync", {{"count", std::to_string(services().get<SyncStack>().size())}});
  }
  // The entry is dereferenced unchecked, so the drawer must be on screen before this is called.
  void toggleSection() {
    longPress(*entry(syncName()));
    pumpEvents();
  }
  int closed_ = 0;
};

// A command that runs until the test lets it end, counting its starts.
struct HeldCommand {
  int starts = 0;
  bool release = false;
  bool fail = false;
  // The command works on this object through a pointer, so the object must outlive every run,
  // including one whose tile is already gone.
  SyncCommandTile::Command command() {
    return [this]() -> Task<void> {
      ++starts;
      while (!release)
        co_await sleep(std::chrono::milliseconds(5));
      // Taken back before the possible throw, so one release ends exactly one run, failed or not,
      // and the next start waits again.
      release = false;
      if (fail)
        throw std::runtime_error("command failed");
    };
  }
};

TEST_F(DrawerSyncTest, ACommandPressedAgainWhileItRunsStartsOnceAndItsFlagClearsEvenOnFailure) {
  HeldCommand held;
  SyncCommandTile* tile = nullptr;
  showRoot([&] {
    tile = Gtk::make_managed<SyncCommandTile>("view-refresh-symbolic", "Reset", held.command());
    return tile;
  });
  // The second press comes before the loop turns, while the first run is still waiting for its
  // release, so it must be ignored.
  longPress(*tile);
  longPress(*tile);
  pumpEvents();
  EXPECT_EQ(held.starts, 1);
  EXPECT_TRUE(tile->isRunning());

  held.release = true;
  ASSERT_TRUE(pumpUntil([&] { return !tile->isRunning(); }));
  // No loop turn separates this press from the check: the command has to begin inside the press
  // itself and run up to its first sleep.
  longPress(*tile);
  EXPECT_EQ(held.starts, 2);

  // The second run is still waiting and reads this flag only after its release, so it is the run
  // that fails. The third start below proves that the exception did not leave the tile marked as
  // running.
  held.fail = true;
  held.release = true;
  ASSERT_TRUE(pumpUntil([&] { return !tile->isRunning(); }));
  longPress(*tile);
  EXPECT_EQ(held.starts, 3);
  held.fail = false;
  held.release = true;
  ASSERT_TRUE(pumpUntil([&] { return !tile->isRunning(); }));
}

// The command may outlive its tile: the end of the command then touches nothing.
TEST_F(DrawerSyncTest, ACommandThatEndsAfterItsTileIsGoneLeavesItAlone) {
  HeldCommand held;
  showRoot([&] {
    auto* tile =
        Gtk::make_managed<SyncCommandTile>("view-refresh-symbolic", "Reset", held.command());
    tile->start();
    return tile;
  });
  // Replaces the root while the command is still waiting, so the tile goes first.
  showRoot([] { return Gtk::make_managed<Gtk::Label>("other"); });
  held.release = true;
  // The command clears the flag itself, which shows that it woke up. The wait also keeps the local
  // `held` alive until then.
  ASSERT_TRUE(pumpUntil([&] { return !held.release; }));
  pumpEvents();
}

TEST_F(DrawerSyncTest, SyncEntryShowsTheQueueAndLongPressOpensTheSection) {
  showDrawer();
  ASSERT_NE(entry(syncName()), nullptr);
  services().get<SyncStack>().push("a", DocType::drop);
  services().get<SyncStack>().push("b", DocType::drop);
  pumpEvents();
  ASSERT_TRUE(shown(syncName())) << syncName();
  EXPECT_FALSE(shown(tr("app.drawer.syncReset")));

  toggleSection();
  for (const char* key :
       {"app.drawer.syncClearCache", "app.drawer.syncFillStack", "app.drawer.syncReset"})
    EXPECT_TRUE(shown(tr(key))) << key;
  EXPECT_FALSE(shown(tr("Clear google storage")));
  EXPECT_FALSE(shown(tr("Count google storage")));

  // Taps and long presses differ here: only the long press opened the section, and neither tap may
  // ask to close the drawer, as the count at the end shows.
  entry(syncName())->clicked();  // a tap closes the open section
  pumpEvents();
  EXPECT_FALSE(shown(tr("app.drawer.syncReset")));
  entry(syncName())->clicked();  // and does nothing on a closed one
  pumpEvents();
  EXPECT_FALSE(shown(tr("app.drawer.syncReset")));
  EXPECT_EQ(closed_, 0);
}

TEST_F(DrawerSyncTest, GoogleOnlyEntriesFollowTheCurrentDisk) {
  const AuthDoc google = addAccount(DiskType::google, "ivan");
  const AuthDoc yandex = addAccount(DiskType::yandex, "ivan");
  makeCurrent(google);
  ASSERT_TRUE(current().state().disk);
  showDrawer();
  toggleSection();
  EXPECT_TRUE(shown(tr("Clear google storage")));
  EXPECT_TRUE(shown(tr("Count google storage")));

  // The section stays open across the switch. The reset entry still being shown proves that the
  // Google entries were hidden on their own and not by a closing section.
  makeCurrent(yandex);
  EXPECT_FALSE(shown(tr("Clear google storage")));
  EXPECT_FALSE(shown(tr("Count google storage")));
  EXPECT_TRUE(shown(tr("app.drawer.syncReset")));

  makeCurrent(google);
  EXPECT_TRUE(shown(tr("Count google storage")));
  current().clear();
  pumpEvents();
  EXPECT_FALSE(shown(tr("Count google storage")));
}

TEST_F(DrawerSyncTest, CountingGoogleFilesShowsEachFolderAndTheTotal) {
  const AuthDoc google = addAccount(DiskType::google, "ivan");
  makeCurrent(google);
  showDrawer();
  toggleSection();
  longPress(*entry(tr("Count google storage")));
  // The result dialog is told from the progress dialog by its content: either the text for an
  // empty result or at least one separator.
  ASSERT_TRUE(pumpUntil([] {
    for (Gtk::Dialog* dialog : openDialogs()) {
      if (std::ranges::count(labelTexts(*dialog), std::string("No data available")) != 0 ||
          !findAll<Gtk::Separator>(*dialog).empty())
        return true;
    }
    return false;
  }));
  EXPECT_EQ(openDialogs().size(), 1u);  // the progress dialog is gone
}

TEST_F(DrawerSyncTest, HeldDeletionsAreShownUntilAllowedOnce) {
  showDrawer();
  const std::string allow = tr("app.drawer.allowDeletions");
  // Mapped, unlike visible, also depends on the parents. The button exists in the tree from the
  // start, so finding it proves nothing about it being on screen.
  EXPECT_EQ(labelled(page(), allow)->get_mapped(), false);
  services().get<HeldDeletions>().hold({{"d1", DocType::drop}, {"d2", DocType::flow}});
  pumpEvents();
  Gtk::Button* button = labelled(page(), allow);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->get_mapped());
  EXPECT_NE(
      std::ranges::count(labelTexts(page()), tr("app.drawer.heldDeletions", {{"count", "2"}})), 0);
  button->clicked();
  ASSERT_TRUE(pumpUntil([] { return services().get<HeldDeletions>().state().count == 0; }));
  pumpEvents();
  EXPECT_FALSE(button->get_mapped());
}

TEST_F(DrawerSyncTest, AccountEntryShowsTheCurrentAccountGoesToTheScreenAndLongPressClears) {
  const AuthDoc ivan = addAccount(DiskType::yandex, "ivan");
  std::string location;
  shell_->router().addRoute(routeAuth(), [&](const RouteContext&) {
    location = "auth";
    return std::optional<RoutePage>(RoutePage{.main = Gtk::make_managed<Gtk::Label>("auth")});
  });
  showDrawer();
  ASSERT_NE(entry(tr("app.drawer.auth")), nullptr);
  makeCurrent(ivan);
  // With a current account the entry is named after its login and disk, "ivan@yandex"; without one
  // it has the general name looked up above and again after clearing.
  Gtk::Button* tile = entry("ivan@yandex");
  ASSERT_NE(tile, nullptr);
  longPress(*tile);
  pumpEvents();
  EXPECT_FALSE(current().state().auth);
  ASSERT_NE(entry(tr("app.drawer.auth")), nullptr);
  entry(tr("app.drawer.auth"))->clicked();
  pumpEvents();
  // One close after both gestures: the tap asked for it, and the long press that cleared the
  // account did not.
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(location, "auth");
}

}  // namespace
}  // namespace zorv::testing
