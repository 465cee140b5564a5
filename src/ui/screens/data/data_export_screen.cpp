/*
 * Exports the notes of one area, with the flows the user ticks, as an archive or plain file.
 * Choosing an area fills flows_ and empties chosen_, and showSelection rebuilds the check boxes
 * from both; exportArea then copies the choices into a coroutine that builds the file and saves it
 * internally or where the picker says. The export goes on if the screen is closed, so callbacks
 * test alive_ before using its widgets. The busy button keeps a second export from starting
 * meanwhile.
 */
#include "ui/screens/data/data_export_screen.h"

#include <utility>

#include "app/translations.h"
#include "import_export/archive_export.h"
#include "import_export/data_files.h"
#include "notes/flow_order.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "storage/store_lookup.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {
namespace {

// Sizes the progress display. It counts the drops and flows selected for the whole area, whichever
// flows are ticked.
std::size_t documentCount(const std::string& area) {
  const ArchiveRecords records =
      selectArchiveRecords(getStore<DropDoc>(), getStore<FlowDoc>(), area);
  return records.drops.size() + records.flows.size();
}

void showResult(const std::optional<std::string>& path) {
  AppMessenger::push(path ? *path : tr("app.error"));
}

}  // namespace

DataExportScreen::DataExportScreen(FilePicker picker)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      picker_(std::move(picker)),
      zip_(tr("data.archiveData")),
      internal_(tr("data.internalStorage")),
      exportButton_("folder-download-symbolic", tr("data.export.exportData")) {
  logDebug("---------- build DataExportScreen ----------");
  pack_start(
      *Gtk::make_managed<BaseAppBar>(BaseAppBar::Options{
          .leading = BaseAppBar::backButton(), .title = "app.drawer.dataExport", .isKey = true}),
      Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  body->set_margin_start(8);
  body->set_margin_end(8);
  zip_.set_active(true);
  internal_.set_active(true);
  areaLabel_.set_xalign(0);
  areaRow_.add(areaLabel_);
  areaRow_.set_relief(Gtk::RELIEF_NONE);
  areaRow_.signal_clicked().connect([this] { openAreas(); });
  // Hidden until an area is chosen; without this the constructor's show_all would reveal it after
  // showSelection had hidden it.
  exportButton_.set_no_show_all(true);
  exportButton_.signal_clicked().connect([this] { exportArea(); });
  for (Gtk::Widget* row : std::vector<Gtk::Widget*>{&zip_, &internal_, &areaRow_, &flowRows_,
                                                    &exportButton_, &progress_})
    body->pack_start(*row, Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*body);
  pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  showSelection();
  show_all();
}

void DataExportScreen::openAreas() {
  std::weak_ptr<bool> alive = alive_;
  openBottomSheet(Gtk::make_managed<SetAreaModal>(
      SetAreaModal::Params{.type = std::nullopt,
                           .currentArea = area_.value_or(""),
                           .onSelect =
                               [this, alive](const std::string& area) {
                                 // The sheet closes on every pick, while the selection changes
                                 // just for a different area, so picking the same one again keeps
                                 // the ticks.
                                 closeBottomSheet();
                                 if (alive.lock() && area != area_.value_or(""))
                                   selectArea(area);
                               },
                           .showCounts = false,
                           .allowAll = false}));
}

void DataExportScreen::selectArea(const std::string& area) {
  area_ = area;
  // Reading the flows of one area from memory finishes at once.
  flows_ = blockOn(getActiveAreaFlows(getStore<FlowDoc>(), area));
  // The ids belong to the flows of the previous area and must not reach the next export.
  chosen_.clear();
  showSelection();
}

void DataExportScreen::showSelection() {
  areaLabel_.set_text((area_ ? *area_ : std::string("..")) + "  " +
                      tr(area_ ? "data.export.changeArea" : "data.export.selectArea"));
  areaRow_.get_accessible()->set_name(areaLabel_.get_text());
  for (Gtk::Widget* old : flowRows_.get_children())
    flowRows_.remove(*old);  // a removed managed widget is deleted
  for (const FlowDoc& flow : flows_) {
    auto* item = Gtk::make_managed<Gtk::CheckButton>(flow.title);
    // Set before the handler is connected, so restoring a tick does not run it.
    item->set_active(chosen_.contains(flow.id));
    // The id is copied because `flow` refers into flows_, which selectArea replaces. The raw
    // `item` pointer is good for as long as the handler, which goes with the widget.
    item->signal_toggled().connect([this, item, id = flow.id] {
      if (item->get_active())
        chosen_.insert(id);
      else
        chosen_.erase(id);
    });
    flowRows_.pack_start(*item, Gtk::PACK_SHRINK);
  }
  flowRows_.show_all();
  exportButton_.set_visible(area_.has_value());
  if (area_)
    exportButton_.show_all();
}

void DataExportScreen::exportArea() {
  if (!area_ || exportButton_.busy())
    return;
  // Set before any work starts, so a further click is stopped by the check above.
  exportButton_.setBusy(true);
  progress_.pulseFor(documentCount(*area_));
  std::weak_ptr<bool> alive = alive_;
  const bool internal = internal_.get_active();
  // The lambda captures nothing on purpose: a coroutine's captures stay in the closure object,
  // which is gone when exportArea returns, while its parameters are copied into the coroutine
  // frame. The button and progress references still point into the screen and need the `alive`
  // test.
  auto work = [](std::string area, std::set<std::string> chosen, bool zip, bool internal,
                 FilePicker picker, std::weak_ptr<bool> alive, BusyButton& button,
                 DataProgress& progress) -> Task<void> {
    // `area` and `chosen` are the frame's own copies, so they last through the await and later
    // ticks do not alter this export.
    Task<ArchiveFile> building =
        buildArchiveFile(getStore<DropDoc>(), getStore<FlowDoc>(), area, chosen, zip);
    ArchiveFile file = co_await std::move(building);
    // Shared by both ways of saving. It captures `alive` by value, since the picker may call it
    // after this coroutine has ended.
    const auto done = [alive, &button, &progress] {
      if (!alive.lock())
        return;
      progress.finish();
      // The pause keeps a quick second press from starting the same export again.
      spawn([](std::weak_ptr<bool> alive, BusyButton& button) -> Task<void> {
        co_await uiDelay();
        // Tested again, because the screen can close during the pause.
        if (alive.lock())
          button.setBusy(false);
      }(alive, button));
    };
    // This choice was read at the click, so toggling the box during the build has no effect.
    if (internal) {
      showResult(saveFolderFile(file.bytes, AppDownloadsDir::exports, file.fileName()));
      done();
      co_return;
    }
    // The coroutine ends once the picker is opened, so the bytes move into the callback; the
    // button stays busy until that callback calls done.
    picker(
        {.title = tr("data.saveFileDialog.title"), .save = true, .proposedName = file.fileName()},
        [bytes = std::move(file.bytes), done](std::optional<std::string> path) {
          // A result from saveFile that tests true clears the path, which makes showResult report
          // the error text instead of a location.
          if (path && saveFile(*path, bytes))
            path.reset();
          showResult(path);
          done();
        });
  };
  spawn(
      work(*area_, chosen_, zip_.get_active(), internal, picker_, alive, exportButton_, progress_));
}

}  // namespace zorv
