/*
 * Lets the user pick a file and imports it into the stores in a spawned coroutine, either as an
 * archive or as a Google Keep export. A click opens the picker, whose answer marks the clicked
 * button busy and starts one of the two tasks. The task reads the file, feeds the shared progress
 * bar, pushes a message and resets the widgets. It can outlast the screen, so it holds only a weak
 * pointer to alive_ and checks it before touching a widget.
 */
#include "ui/screens/data/data_import_screen.h"

#include <utility>

#include "app/translations.h"
#include "documents/drop_doc.h"
#include "import_export/archive_text.h"
#include "import_export/data_files.h"
#include "import_export/keep_import.h"
#include "runtime/logger.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "storage/store_lookup.h"
#include "ui/navigate/app_messenger.h"
#include "ui/screens/data/data_import_procedure.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {
namespace {

// The path is copied into the coroutine, but button and progress stay references to members of the
// screen, valid only while alive can be locked.
Task<void> importArchiveTask(std::string path, std::weak_ptr<bool> alive, BusyButton& button,
                             DataProgress& progress) {
  auto bytes = readFile(path);
  Task<std::optional<std::string>> importing = runArchiveImport(
      std::move(bytes), isZipPath(path), [alive, &progress](std::size_t done, std::size_t total) {
        if (alive.lock())
          progress.update(done, total);
      });
  const auto message = co_await std::move(importing);
  // Pushed before the check on alive: the stores may have changed even if the user has left the
  // screen.
  if (message)
    AppMessenger::push(*message);
  if (!alive.lock())
    co_return;
  progress.finish();
  button.setBusy(false);
}

Task<void> importKeepTask(std::string path, bool takeout, std::weak_ptr<bool> alive,
                          BusyButton& button, DataProgress& progress) {
  // The archive task gets this pause inside runArchiveImport; here it is made explicitly, and
  // leaving the screen during it ends the import before the file is read.
  co_await uiDelay();
  if (!alive.lock())
    co_return;
  auto bytes = readFile(path);
  // Stands unless the file can be read, so a failed read is reported here, while the archive
  // import ends silently.
  DataMessage message{"data.importError"};
  if (bytes) {
    auto onProgress = [alive, &progress](std::size_t done, std::size_t total) {
      if (alive.lock())
        progress.update(done, total);
    };
    Task<KeepImport> importing =
        takeout ? importKeepTakeout(std::move(*bytes), getStore<DropDoc>(), onProgress)
                : importKeepFile(std::move(*bytes), getStore<DropDoc>(), onProgress);
    const KeepImport result = co_await std::move(importing);
    message = keepImportMessage(result);
  }
  AppMessenger::pushKey(message.key, message.params);
  if (!alive.lock())
    co_return;
  progress.finish();
  button.setBusy(false);
}

}  // namespace

DataImportScreen::DataImportScreen(FilePicker picker)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      picker_(std::move(picker)),
      archiveButton_("document-open-symbolic", tr("data.importFiles")),
      keepButton_("document-new-symbolic", tr("data.importGoogleKeep")),
      takeoutButton_("package-x-generic-symbolic", tr("data.importGoogleKeepZip")) {
  logDebug("---------- build DataImportScreen ----------");
  pack_start(
      *Gtk::make_managed<BaseAppBar>(BaseAppBar::Options{
          .leading = BaseAppBar::backButton(), .title = "app.drawer.dataImport", .isKey = true}),
      Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  body->set_margin_start(8);
  body->set_margin_end(8);
  for (Gtk::Widget* row :
       std::vector<Gtk::Widget*>{&archiveButton_, &keepButton_, &takeoutButton_, &progress_})
    body->pack_start(*row, Gtk::PACK_SHRINK);
  pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  archiveButton_.signal_clicked().connect([this] { importArchiveFile(); });
  keepButton_.signal_clicked().connect([this] { importKeep(false); });
  takeoutButton_.signal_clicked().connect([this] { importKeep(true); });
  show_all();
}

void DataImportScreen::importArchiveFile() {
  std::weak_ptr<bool> alive = alive_;
  picker_({.title = tr("data.importFiles"), .patterns = {"*.json", "*.json.zip"}},
          [this, alive](std::optional<std::string> path) {
            if (!path || !alive.lock())
              return;
            // Set before the task is spawned: a task that finished at once would otherwise clear
            // the busy state first and leave the button busy for good.
            archiveButton_.setBusy(true);
            spawn(importArchiveTask(*path, alive, archiveButton_, progress_));
          });
}

void DataImportScreen::importKeep(bool takeout) {
  std::weak_ptr<bool> alive = alive_;
  // Serves both as the picker's pattern, "*.zip" or "*.json", and as the check on its answer.
  const std::string extension = takeout ? ".zip" : ".json";
  picker_({.title = tr(takeout ? "data.importGoogleKeepZip" : "data.importGoogleKeep"),
           .patterns = {"*" + extension}},
          [this, alive, takeout, extension](std::optional<std::string> path) {
            if (!path || !alive.lock())
              return;
            // A file of another kind picked anyway is left alone.
            if (!path->ends_with(extension))
              return;
            BusyButton& button = takeout ? takeoutButton_ : keepButton_;
            button.setBusy(true);
            spawn(importKeepTask(*path, takeout, alive, button, progress_));
          });
}

}  // namespace zorv
