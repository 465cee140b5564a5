/*
 * Builds the action sheet for one file and carries out the chosen action. Saving reads the bytes
 * and hands them to the picker's callback, importing spawns a coroutine around runArchiveImport,
 * and deleting waits for a confirmation. Importing and deleting end by closing the sheet, which
 * may already be gone by then, so both check a weak pointer to alive_ first.
 */
#include "ui/screens/data/downloads_file_action_modal.h"

#include <glib.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "app/translations.h"
#include "import_export/archive_text.h"
#include "import_export/data_files.h"
#include "runtime/spawn.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/dialogs.h"
#include "ui/screens/data/data_import_procedure.h"
#include "ui/sheets/sheet_row.h"

namespace zorv {
namespace {

std::string sizeText(std::uintmax_t size) {
  // g_format_size returns a string the caller must free, so it is copied before that.
  char* text = g_format_size(size);
  std::string result(text);
  g_free(text);
  return result;
}

}  // namespace

DownloadsFileActionModal::DownloadsFileActionModal(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), params_(std::move(params)) {
  auto* size = Gtk::make_managed<Gtk::Label>(sizeText(params_.file.size()));
  size->set_xalign(0);
  size->set_margin_start(12);
  pack_start(*size, Gtk::PACK_SHRINK);
  pack_start(
      *sheetRow("document-save-as-symbolic", tr("data.saveFileDialog.label"), [this] { saveAs(); }),
      Gtk::PACK_SHRINK);
  if (params_.dir == AppDownloadsDir::exports) {
    // The lambda reads importRow_ only on a click, after the assignment has been made.
    importRow_ = sheetRow("document-open-symbolic", tr("data.importData"),
                          [this] { importFile(*importRow_); });
    pack_start(*importRow_, Gtk::PACK_SHRINK);
  }
  pack_start(*sheetRow("edit-delete-symbolic", tr("data.deleteAcceptDialog.title"),
                       [this] { deleteFile(); }),
             Gtk::PACK_SHRINK);
  pack_start(progress_, Gtk::PACK_SHRINK);
  show_all();
}

void DownloadsFileActionModal::saveAs() {
  // Read before the picker opens: an unreadable file asks for no path, and the callback owns the
  // bytes, so it needs nothing from the sheet.
  auto bytes = params_.file.readAsBytes();
  if (!bytes)
    return;
  params_.picker({.title = tr("data.saveFileDialog.title"),
                  .save = true,
                  .proposedName = params_.file.path().filename().string()},
                 [bytes = std::move(*bytes)](std::optional<std::string> path) {
                   if (path)
                     saveFile(*path, bytes);
                 });
}

void DownloadsFileActionModal::importFile(Gtk::Button& row) {
  // The flag is not reset after the import, because the sheet closes when it ends.
  if (importing_)
    return;
  importing_ = true;
  // The busy icon goes in front of the row's own.
  if (auto* box = dynamic_cast<Gtk::Box*>(row.get_child())) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    box->pack_start(*spinner, Gtk::PACK_SHRINK);
    box->reorder_child(*spinner, 0);
    spinner->show();
    spinner->start();
  }
  row.set_sensitive(false);
  std::weak_ptr<bool> alive = alive_;
  // Everything the coroutine needs comes in as a parameter, since parameters are kept in its own
  // frame. Captures would live in the lambda object, which is gone once importFile returns.
  auto run = [](CommonFile file, std::weak_ptr<bool> alive, DataProgress& progress) -> Task<void> {
    Task<std::optional<std::string>> importing =
        runArchiveImport(file.readAsBytes(), isZipPath(file.path().string()),
                         [alive, &progress](std::size_t done, std::size_t total) {
                           if (alive.lock())
                             progress.update(done, total);
                         });
    const auto message = co_await std::move(importing);
    if (message)
      AppMessenger::push(*message);
    // Without this check the import could close another sheet opened since.
    if (alive.lock())
      closeBottomSheet();
  };
  spawn(run(params_.file, alive, progress_));
}

void DownloadsFileActionModal::deleteFile() {
  std::weak_ptr<bool> alive = alive_;
  actionAcceptDialog(
      [this, alive] {
        if (!alive.lock())
          return;
        params_.file.remove();
        // Copied out first, because closing the sheet may destroy it together with params_.
        auto onDeleted = params_.onDeleted;
        closeBottomSheet();
        if (onDeleted)
          onDeleted();
      },
      "data.deleteAcceptDialog", "edit-delete-symbolic");
}

}  // namespace zorv
