#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/flow_doc.h"
#include "ui/screens/data/busy_button.h"
#include "ui/screens/data/data_progress.h"
#include "ui/screens/data/file_picker.h"

namespace zorv {

// Writes a data archive of one area (or of its chosen flows), zipped or not, into the exports
// folder or where the user saves it.
class DataExportScreen : public Gtk::Box {
 public:
  explicit DataExportScreen(FilePicker picker = nativeFilePicker());

 private:
  void openAreas();
  void selectArea(const std::string& area);
  void showSelection();
  void exportArea();

  FilePicker picker_;
  Gtk::CheckButton zip_;
  Gtk::CheckButton internal_;
  Gtk::Button areaRow_;
  Gtk::Label areaLabel_;
  Gtk::Box flowRows_{Gtk::ORIENTATION_VERTICAL};
  BusyButton exportButton_;
  DataProgress progress_;
  std::optional<std::string> area_;
  std::vector<FlowDoc> flows_;
  std::set<std::string> chosen_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorv
