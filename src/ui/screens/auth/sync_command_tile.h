#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>
#include <gtkmm/image.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/task.h"

namespace zorv {

// A drawer entry that runs a sync command on a long press. While the command runs the entry
// shows the sync icon and further presses do nothing; the flag clears when the command ends,
// also when it fails (the error goes on to be logged).
class SyncCommandTile : public Gtk::Button {
 public:
  using Command = std::function<Task<void>()>;

  SyncCommandTile(std::string iconName, const std::string& text, Command command);
  ~SyncCommandTile() override;

  bool isRunning() const { return running_; }
  // What a long press does.
  void start();

 private:
  static Task<void> run(Command command, SyncCommandTile* tile, std::shared_ptr<bool> life);
  void setRunning(bool running);

  std::string iconName_;
  Command command_;
  Gtk::Image icon_;
  bool running_ = false;
  Glib::RefPtr<Gtk::Gesture> longPress_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
