/*
 * Runs one command at a time from a button and shows its progress in the icon. A long press
 * reaches start(), which sets the running flag and spawns the coroutine; a guard object inside it
 * clears the flag at the end. The shared life flag tells that guard whether the tile still exists.
 */
#include "ui/screens/auth/sync_command_tile.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cmath>
#include <utility>

#include "runtime/spawn.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/long_press.h"

namespace zorv {

SyncCommandTile::SyncCommandTile(std::string iconName, const std::string& text, Command command)
    : iconName_(std::move(iconName)), command_(std::move(command)) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  icon_.set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().iconSize)));
  setRunning(false);
  box->pack_start(icon_, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  add(*box);
  set_relief(Gtk::RELIEF_NONE);
  get_accessible()->set_name(text);
  longPress_ = onLongPress(*this, [this] { start(); });
}

SyncCommandTile::~SyncCommandTile() {
  *life_ = false;
}

void SyncCommandTile::start() {
  if (running_)
    return;
  setRunning(true);
  spawn(run(command_, this, life_));
}

// Static, with its arguments held by value: the coroutine keeps the command and the life flag
// alive even when the tile is destroyed during the wait.
Task<void> SyncCommandTile::run(Command command, SyncCommandTile* tile,
                                std::shared_ptr<bool> life) {
  // Clears the flag however the command ends; a failure still reaches the caller.
  struct Finish {
    SyncCommandTile* tile;
    std::shared_ptr<bool> life;
    ~Finish() {
      // The tile pointer may dangle by now, so the flag is read first.
      if (*life)
        tile->setRunning(false);
    }
  } finish{tile, life};
  Task<void> running = command();
  co_await running;
}

void SyncCommandTile::setRunning(bool running) {
  running_ = running;
  icon_.set_from_icon_name(running ? "emblem-synchronizing-symbolic" : iconName_,
                           Gtk::ICON_SIZE_BUTTON);
}

}  // namespace zorv
