/*
 * Shows the files of one application folder as rows and offers actions on them. reload is the
 * centre: it reads the folder named by dir_ and rebuilds the list, and the constructor, the folder
 * switch, the reload button, a deletion and the duplicate removal all end in it. Sheets and
 * dialogs answer later, possibly after the screen is gone, so their callbacks hold a weak pointer
 * to alive_ and test it before touching the screen.
 */
#include "ui/screens/data/data_downloads_screen.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "app/translations.h"
#include "import_export/archive_text.h"
#include "import_export/common_directory.h"
#include "import_export/remove_duplicate.h"
#include "runtime/logger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/dialogs.h"
#include "ui/screens/data/downloads_file_action_modal.h"
#include "ui/sheets/sheet_row.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {
namespace {

const char* dirIcon(AppDownloadsDir dir) {
  return dir == AppDownloadsDir::exports ? "folder-download-symbolic" : "text-x-generic-symbolic";
}

}  // namespace

DataDownloadsScreen::DataDownloadsScreen(FilePicker picker)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), picker_(std::move(picker)) {
  logDebug("---------- build DataDownloadsScreen ----------");
  // Kept in a member because switchDir changes its icon later; the button is managed, so the
  // pointer does not own it.
  dirButton_ = Gtk::make_managed<AppBarButton>(
      AppBarButton::Options{.icon = dirIcon(dir_),
                            .onPressed = [this] { switchDir(); },
                            .tooltip = tr("data.downloads.switchFolder")});
  auto* reloadButton = Gtk::make_managed<AppBarButton>(
      AppBarButton::Options{.icon = "view-refresh-symbolic",
                            .onPressed = [this] { reload(); },
                            .tooltip = tr("data.downloads.reload")});
  auto* duplicatesButton = Gtk::make_managed<AppBarButton>(
      AppBarButton::Options{.icon = "edit-clear-all-symbolic",
                            .onPressed = [this] { removeDuplicates(); },
                            .tooltip = tr("data.removeDuplicatesAcceptDialog.title")});
  pack_start(*Gtk::make_managed<BaseAppBar>(
                 BaseAppBar::Options{.leading = BaseAppBar::backButton(),
                                     .title = "app.drawer.dataDownloads",
                                     .actions = {dirButton_, reloadButton, duplicatesButton},
                                     .isKey = true}),
             Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list_.set_margin_start(8);
  list_.set_margin_end(8);
  scroll->add(list_);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  reload();
  show_all();
}

void DataDownloadsScreen::reload() {
  // The folder is read afresh on each call, so files added or removed by other parts of the
  // program show up after a reload.
  files_ = CommonDirectory(dir_).filesList();
  for (Gtk::Widget* old : list_.get_children())
    list_.remove(*old);  // a removed managed widget is deleted
  if (files_.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Label>(tr("data.emptyFileList"));
    // Label and packing both expand, so the text sits in the middle of the free height instead of
    // at the top.
    empty->set_vexpand(true);
    empty->set_valign(Gtk::ALIGN_CENTER);
    list_.pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
  }
  for (const CommonFile& file : files_)
    list_.pack_start(*fileRow(file), Gtk::PACK_SHRINK);
  // Needed for each rebuild: widgets start hidden, and the constructor's show_all reaches just the
  // first set of rows.
  list_.show_all();
}

Gtk::Widget* DataDownloadsScreen::fileRow(const CommonFile& file) {
  // Just the last path component is shown and tested for the icon, so "a/b.zip" appears as
  // "b.zip".
  const std::string name = file.path().filename().string();
  const char* icon = isZipPath(name) ? "package-x-generic-symbolic" : "text-x-generic-symbolic";
  std::weak_ptr<bool> alive = alive_;
  // The row holds its own copy of the file, since reload replaces files_. dir_ is read at the
  // click instead; it still matches the row, because switchDir rebuilds the rows whenever it
  // changes dir_.
  return sheetRow(icon, name, [this, alive, file] {
    // The deletion callback captures `alive` again, so it does not depend on the row's handler,
    // whose row is removed by the reload.
    openBottomSheet(Gtk::make_managed<DownloadsFileActionModal>(DownloadsFileActionModal::Params{
        .file = file, .dir = dir_, .picker = picker_, .onDeleted = [this, alive] {
          if (alive.lock())
            reload();
        }}));
  });
}

void DataDownloadsScreen::switchDir() {
  // Changed first, as both the icon and the reload below read dir_.
  dir_ = dir_ == AppDownloadsDir::exports ? AppDownloadsDir::documents : AppDownloadsDir::exports;
  // The bar button holds its icon in an overlay (for a badge).
  if (auto* overlay = dynamic_cast<Gtk::Bin*>(dirButton_->get_child())) {
    if (auto* image = dynamic_cast<Gtk::Image*>(overlay->get_child()))
      image->set_from_icon_name(dirIcon(dir_), Gtk::ICON_SIZE_BUTTON);
  }
  reload();
}

void DataDownloadsScreen::removeDuplicates() {
  std::weak_ptr<bool> alive = alive_;
  actionAcceptDialog(
      [this, alive] {
        // Runs even when the screen has been closed since the question was asked; only the list
        // refresh depends on the screen.
        removeDuplicate();
        if (alive.lock())
          reload();
      },
      "data.removeDuplicatesAcceptDialog");
}

}  // namespace zorv
