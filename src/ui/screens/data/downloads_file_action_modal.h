#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>

#include "import_export/app_downloads_dir.h"
#include "import_export/common_file.h"
#include "ui/screens/data/data_progress.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// The sheet of one listed file: its size, save as, import (exports only) and delete.
class DownloadsFileActionModal : public Gtk::Box {
 public:
  struct Params {
    CommonFile file;
    AppDownloadsDir dir = AppDownloadsDir::exports;
    FilePicker picker{};
    // Run after the file was deleted.
    std::function<void()> onDeleted{};
  };
  explicit DownloadsFileActionModal(Params params);

 private:
  void saveAs();
  void importFile(Gtk::Button& row);
  void deleteFile();

  Params params_;
  DataProgress progress_;
  Gtk::Button* importRow_ = nullptr;
  bool importing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorv
