/*
 * Counts the files of a Google Drive on a long press and shows the result per folder. start()
 * spawns the static run(), which puts up a blocking progress dialog, awaits the count function and
 * then opens the result dialog. The coroutine owns copies of the function and the life flag, so
 * the entry may be destroyed while counting goes on.
 */
#include "ui/screens/auth/count_google_storage_files.h"

#include <gtkmm/box.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/translations.h"
#include "runtime/spawn.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/dialogs.h"
#include "ui/widgets/long_press.h"

namespace zorv {
namespace {

// A modal spinner that neither Escape nor the window manager can close.
std::unique_ptr<Gtk::Dialog> openProgress() {
  auto dialog = std::make_unique<Gtk::Dialog>();
  dialog->set_transient_for(appWindow());
  dialog->set_modal(true);
  dialog->set_deletable(false);
  dialog->set_decorated(false);
  // Returning true marks the delete event as handled, so GTK does not destroy the window. Escape
  // reaches a dialog through the same event.
  dialog->signal_delete_event().connect([](GdkEventAny*) { return true; });
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(48, 48);
  spinner->start();
  spinner->set_margin_top(24);
  spinner->set_margin_bottom(24);
  spinner->set_margin_start(24);
  spinner->set_margin_end(24);
  dialog->get_content_area()->pack_start(*spinner);
  dialog->get_accessible()->set_name("progress");
  dialog->show_all();
  return dialog;
}

Gtk::Label* label(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  // set_text takes the string literally, so a folder name with "&" or "<" is not read as markup.
  label->set_text(text);
  label->set_xalign(0);
  return label;
}

void showCounts(const DriveFileCounts& counts) {
  // With no folders there is one line of text, and no total is shown.
  if (counts.counts.empty()) {
    openBaseDialog({label("No data available")});
    return;
  }
  std::vector<Gtk::Widget*> children;
  for (const auto& [folder, count] : counts.counts) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    row->pack_start(*label("📂 " + folder), Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*label(std::to_string(count) + " files"), Gtk::PACK_SHRINK);
    children.push_back(row);
  }
  children.push_back(Gtk::make_managed<Gtk::Separator>());
  // The sum is taken from counts.total and not added up from the rows above.
  auto* total = label("Total: " + std::to_string(counts.total) + " files");
  // label() has set 0. With 1 the text stays at the end even after the loop below stretches the
  // label over the dialog's full width.
  total->set_xalign(1);
  total->set_halign(Gtk::ALIGN_END);
  Pango::AttrList bold;
  auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  bold.insert(weight);
  total->set_attributes(bold);
  children.push_back(total);
  Gtk::Dialog& dialog = openBaseDialog(children);
  // The rows take the dialog's width, so the counts line up at its end.
  for (Gtk::Widget* child : children)
    child->set_halign(Gtk::ALIGN_FILL);
  dialog.show_all();
}

}  // namespace

CountGoogleStorageFiles::CountGoogleStorageFiles(Count count) : count_(std::move(count)) {
  const std::string text = tr("Count google storage");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("edit-clear-all-symbolic", Gtk::ICON_SIZE_BUTTON);
  icon->set_pixel_size(static_cast<int>(std::lround(useCommonTextSizes().iconSize)));
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* name = label(text);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  add(*box);
  set_relief(Gtk::RELIEF_NONE);
  get_accessible()->set_name(text);
  // No clicked handler is connected, so a plain click starts no counting.
  longPress_ = onLongPress(*this, [this] { start(); });
}

// run() holds the same flag, so it sees the change after its wait and shows no counts.
CountGoogleStorageFiles::~CountGoogleStorageFiles() {
  *life_ = false;
}

void CountGoogleStorageFiles::start() {
  spawn(run(count_, life_));
}

// Static, so it cannot reach the entry's members. count stays in this frame while the task it made
// is running. If counting throws, unwinding the frame destroys the progress dialog and the
// exception passes on.
Task<void> CountGoogleStorageFiles::run(Count count, std::shared_ptr<bool> life) {
  // The progress dialog goes away however counting ends; the counts only while the entry is
  // still on screen.
  std::unique_ptr<Gtk::Dialog> progress = openProgress();
  Task<DriveFileCounts> counting = count();
  const DriveFileCounts counts = co_await counting;
  // Closed before the counts appear, so the result dialog does not open on top of a modal spinner.
  progress.reset();
  if (*life)
    showCounts(counts);
}

}  // namespace zorv
