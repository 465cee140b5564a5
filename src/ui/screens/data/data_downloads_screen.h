#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "import_export/app_downloads_dir.h"
#include "import_export/common_file.h"
#include "ui/screens/data/file_picker.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {

// Lists the files of one application folder (exports at first) and acts on one of them.
class DataDownloadsScreen : public Gtk::Box {
 public:
  explicit DataDownloadsScreen(FilePicker picker = nativeFilePicker());

  AppDownloadsDir dir() const { return dir_; }
  void reload();

 private:
  void switchDir();
  void removeDuplicates();
  Gtk::Widget* fileRow(const CommonFile& file);

  FilePicker picker_;
  AppDownloadsDir dir_ = AppDownloadsDir::exports;
  std::vector<CommonFile> files_;
  AppBarButton* dirButton_ = nullptr;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorv
