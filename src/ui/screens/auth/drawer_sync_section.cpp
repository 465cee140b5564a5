/*
 * Shows the sync part of the drawer and keeps it in step with four sources: the sync queue, the
 * opened section, the current account and the held deletions. The constructor builds all widgets
 * once, draws each part and then listens; later changes only update texts, icons and visibility
 * through the show methods. Clicks change a cubit or call the sync engine, and the display follows
 * from the listeners. Three boxes are exempt from show_all(), so their visibility depends on state
 * alone.
 */
#include "ui/screens/auth/drawer_sync_section.h"

#include <cmath>
#include <string>

#include "app/translations.h"
#include "runtime/service_registry.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "sync/auth_current_cubit.h"
#include "sync/held_deletions.h"
#include "sync/sync_cubit.h"
#include "sync/sync_engine.h"
#include "ui/frame/ui_context.h"
#include "ui/screens/auth/count_google_storage_files.h"
#include "ui/screens/auth/sync_command_tile.h"
#include "ui/widgets/long_press.h"

namespace zorv {
namespace {

SyncEngine& engine() {
  return services().get<SyncEngine>();
}

// The returned task ends only after both the clearing and the pause. If the clearing throws, the
// pause is skipped.
Task<void> clearCacheThenPause() {
  Task<void> clearing = engine().syncClearCache();
  co_await clearing;
  co_await uiDelay();
}

// Shows the box's children now and leaves the box itself to the state: showing the drawer
// never shows it.
void stateControlled(Gtk::Box& box) {
  for (Gtk::Widget* child : box.get_children())
    child->show_all();
  // From here on show_all() skips this box and everything in it, which is why the children are
  // shown first. Only set_visible() decides about the box.
  box.set_no_show_all(true);
}

}  // namespace

DrawerSyncSection::DrawerSyncSection(DropListDrawerCubit& sections)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), sections_(sections) {
  pack_start(*syncTile(), Gtk::PACK_SHRINK);
  pack_start(*heldRow(), Gtk::PACK_SHRINK);
  commands_.pack_start(*Gtk::make_managed<SyncCommandTile>("edit-clear-all-symbolic",
                                                           tr("app.drawer.syncClearCache"),
                                                           [] { return clearCacheThenPause(); }),
                       Gtk::PACK_SHRINK);
  commands_.pack_start(
      *Gtk::make_managed<SyncCommandTile>("send-to-symbolic", tr("app.drawer.syncFillStack"),
                                          [] { return engine().syncFillStack(); }),
      Gtk::PACK_SHRINK);
  commands_.pack_start(
      *Gtk::make_managed<SyncCommandTile>("view-refresh-symbolic", tr("app.drawer.syncReset"),
                                          [] { return engine().syncReset(); }),
      Gtk::PACK_SHRINK);
  googleCommands_.pack_start(
      *Gtk::make_managed<SyncCommandTile>("edit-clear-all-symbolic", tr("Clear google storage"),
                                          [] { return engine().clearGoogleDriveStorage(); }),
      Gtk::PACK_SHRINK);
  googleCommands_.pack_start(
      *Gtk::make_managed<CountGoogleStorageFiles>([] { return engine().countGoogleDriveFiles(); }),
      Gtk::PACK_SHRINK);
  commands_.pack_start(googleCommands_, Gtk::PACK_SHRINK);
  pack_start(commands_, Gtk::PACK_SHRINK);
  // Runs after all packing, since only children already present are shown. googleCommands_ lies
  // inside commands_ and comes before it: being exempt already, it is passed over when the
  // children of commands_ are shown.
  for (Gtk::Box* toggled : {&held_, &googleCommands_, &commands_})
    stateControlled(*toggled);

  // Sets the first texts and visibility, without which the exempt boxes would have no state
  // applied until a change arrives.
  showQueue();
  showOpened();
  showDisk();
  showHeld();
  queue_ = services().get<SyncCubit>().listen([this](const SyncState&) { showQueue(); });
  // The opened section affects two places, the icon of the queue entry and the command box, so
  // both are redrawn.
  opened_ = sections_.listen([this](const DropListDrawerSettings&) {
    showQueue();
    showOpened();
  });
  current_ =
      services().get<AuthCurrentCubit>().listen([this](const AuthCurrentState&) { showDisk(); });
  heldState_ =
      services().get<HeldDeletions>().listen([this](const HeldDeletionsState&) { showHeld(); });
}

Gtk::Widget* DrawerSyncSection::syncTile() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  const int size = static_cast<int>(std::lround(useCommonTextSizes().iconSize));
  syncIcon_.set_pixel_size(size);
  joinIcon_.set_pixel_size(size);
  syncLabel_.set_xalign(0);
  syncLabel_.set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(syncIcon_, Gtk::PACK_SHRINK);
  box->pack_start(syncLabel_, Gtk::PACK_EXPAND_WIDGET);
  box->pack_end(joinIcon_, Gtk::PACK_SHRINK);
  syncButton_.add(*box);
  syncButton_.set_relief(Gtk::RELIEF_NONE);
  // A plain click only closes the section and does nothing when it is closed; opening takes the
  // long press below.
  syncButton_.signal_clicked().connect([this] {
    if (sections_.state().openedSection == DrawerOpenedSection::sync)
      sections_.setOpenedSection(DrawerOpenedSection::none);
  });
  longPress_ = onLongPress(syncButton_, [this] {
    const bool open = sections_.state().openedSection == DrawerOpenedSection::sync;
    sections_.setOpenedSection(open ? DrawerOpenedSection::none : DrawerOpenedSection::sync);
  });
  // The button is a member and not a managed widget, so it lives as long as the section and
  // showQueue can update it in place.
  return &syncButton_;
}

Gtk::Widget* DrawerSyncSection::heldRow() {
  heldLabel_.set_xalign(0);
  heldLabel_.set_line_wrap(true);
  auto* allow = Gtk::make_managed<Gtk::Button>(tr("app.drawer.allowDeletions"));
  allow->get_style_context()->add_class("destructive-action");
  allow->set_valign(Gtk::ALIGN_CENTER);
  // The row is not hidden here. It goes when HeldDeletions reports a count of 0 and showHeld runs.
  allow->signal_clicked().connect([] { spawn(engine().allowHeldDeletions()); });
  held_.set_margin_start(12);
  held_.set_margin_end(12);
  held_.pack_start(heldLabel_, Gtk::PACK_EXPAND_WIDGET);
  held_.pack_end(*allow, Gtk::PACK_SHRINK);
  return &held_;
}

// Combines two sources: the count and the arrow come from the queue's state, the left icon from
// the opened section. That is why both listeners call it.
void DrawerSyncSection::showQueue() {
  const SyncState& queue = services().get<SyncCubit>().state();
  const bool open = sections_.state().openedSection == DrawerOpenedSection::sync;
  const std::string text = tr("app.drawer.sync", {{"count", std::to_string(queue.count)}});
  syncLabel_.set_text(text);
  // The button holds a box and no label of its own, so its accessible name is renewed together
  // with the text.
  syncButton_.get_accessible()->set_name(text);
  syncIcon_.set_from_icon_name(open ? "folder-remote-symbolic" : "emblem-synchronizing-symbolic",
                               Gtk::ICON_SIZE_BUTTON);
  joinIcon_.set_from_icon_name(queue.toggle ? "go-next-symbolic" : "go-previous-symbolic",
                               Gtk::ICON_SIZE_BUTTON);
}

void DrawerSyncSection::showOpened() {
  commands_.set_visible(sections_.state().openedSection == DrawerOpenedSection::sync);
  showDisk();
}

// Without a current disk the Google commands are hidden. With a Google Drive the box is marked
// visible, but as it lies inside commands_ it appears only while the section is open as well.
void DrawerSyncSection::showDisk() {
  const auto& disk = services().get<AuthCurrentCubit>().state().disk;
  googleCommands_.set_visible(disk && disk->diskType() == DiskType::google);
}

void DrawerSyncSection::showHeld() {
  const int count = services().get<HeldDeletions>().state().count;
  heldLabel_.set_text(tr("app.drawer.heldDeletions", {{"count", std::to_string(count)}}));
  // A count of 0 hides the row, 1 or more shows it. The text is set either way, so it is right
  // when the row appears.
  held_.set_visible(count > 0);
}

}  // namespace zorv
