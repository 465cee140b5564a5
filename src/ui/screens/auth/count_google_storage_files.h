#pragma once

#include <gtkmm/button.h>
#include <gtkmm/gesture.h>

#include <functional>
#include <memory>

#include "runtime/task.h"
#include "sync/sync_engine.h"

namespace zorv {

// The drawer entry that counts the files on the current Google Drive: a long press shows a
// progress dialog that cannot be dismissed, then a dialog with the count of each folder.
class CountGoogleStorageFiles : public Gtk::Button {
 public:
  using Count = std::function<Task<DriveFileCounts>()>;

  explicit CountGoogleStorageFiles(Count count);
  ~CountGoogleStorageFiles() override;

  void start();

 private:
  static Task<void> run(Count count, std::shared_ptr<bool> life);

  Count count_;
  Glib::RefPtr<Gtk::Gesture> longPress_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
