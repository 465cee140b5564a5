#pragma once

#include <gtkmm/box.h>

#include <memory>

#include "ui/screens/data/busy_button.h"
#include "ui/screens/data/data_progress.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// Reads an archive or a Google Keep export chosen by the user into the stores.
class DataImportScreen : public Gtk::Box {
 public:
  explicit DataImportScreen(FilePicker picker = nativeFilePicker());

 private:
  void importArchiveFile();
  void importKeep(bool takeout);

  FilePicker picker_;
  BusyButton archiveButton_;
  BusyButton keepButton_;
  BusyButton takeoutButton_;
  DataProgress progress_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorv
