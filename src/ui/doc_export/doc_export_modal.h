#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "import_export/app_mime_types.h"
#include "import_export/doc_export.h"
#include "runtime/task.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

// The document export sheet of a drop or a flow: switches for zipping, saving into the
// documents folder and drop titles, then one entry per file kind. An entry runs the export and
// shows its path or message in the message bar ("app.error" when there is none), then closes.
class DocExportModal : public Gtk::Box {
 public:
  // Flows of more drops show the count in a progress bar while they are prepared.
  static constexpr std::size_t kProgressShownAbove = 200;

  using Export = std::function<Task<std::optional<std::string>>(
      AppMimeTypes kind, bool internal, bool showTitles, ExportProgress progress)>;
  DocExportModal(Export exportDocument, std::function<void()> onClose);
  ~DocExportModal() override;

 private:
  void showEntries();
  void run(AppMimeTypes kind);
  void showProgress(std::size_t done, std::size_t total);

  Export export_;
  std::function<void()> onClose_;
  bool zip_ = true;
  bool internal_ = true;
  bool showTitles_ = true;
  bool busy_ = false;
  Gtk::Label title_;
  ToggleValueTile zipTile_;
  ToggleValueTile internalTile_;
  ToggleValueTile titlesTile_;
  Gtk::Box entries_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ProgressBar progress_;
  sigc::connection pulse_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
