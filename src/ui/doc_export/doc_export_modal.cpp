/*
 * Offers a document in several file kinds and follows the export to its end. The switches set
 * flags, and the zip switch also rebuilds the entries. Pressing an entry makes run lock the sheet,
 * start the export with those flags and wait for it in a spawned coroutine. Progress comes back
 * through showProgress, and the outcome goes to the message bar before onClose_ is called. The
 * export can outlive the sheet, so life_ is checked before the sheet is touched again.
 */
#include "ui/doc_export/doc_export_modal.h"

#include <glibmm/main.h>
#include <pangomm/attrlist.h>

#include <array>
#include <utility>

#include "app/translations.h"
#include "runtime/spawn.h"
#include "ui/navigate/app_messenger.h"
#include "ui/sheets/sheet_row.h"

namespace zorv {
namespace {

struct Entry {
  AppMimeTypes plain;
  AppMimeTypes zipped;
  const char* icon;
};

// Epub and docx name the same kind twice, so the zip switch changes nothing for them: both formats
// are zip archives already.
constexpr std::array<Entry, 5> kEntries{{
    {AppMimeTypes::text, AppMimeTypes::textZip, "text-x-generic-symbolic"},
    {AppMimeTypes::md, AppMimeTypes::mdZip, "text-x-generic-symbolic"},
    {AppMimeTypes::html, AppMimeTypes::htmlZip, "web-browser-symbolic"},
    {AppMimeTypes::epub, AppMimeTypes::epub, "x-office-document-symbolic"},
    {AppMimeTypes::docx, AppMimeTypes::docx, "x-office-document-symbolic"},
}};

}  // namespace

// The tiles' start values must match the defaults of zip_, internal_ and showTitles_, which run
// reads even if no switch was touched.
DocExportModal::DocExportModal(Export exportDocument, std::function<void()> onClose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2),
      export_(std::move(exportDocument)),
      onClose_(std::move(onClose)),
      zipTile_({.title = "doc.export.archiveData",
                .value = true,
                .onChanged =
                    [this](bool on) {
                      zip_ = on;
                      showEntries();
                    }}),
      internalTile_({.title = "doc.export.internalStore",
                     .value = true,
                     .onChanged = [this](bool on) { internal_ = on; }}),
      titlesTile_({.title = "doc.export.showTitles", .value = true, .onChanged = [this](bool on) {
                     showTitles_ = on;
                   }}) {
  title_.set_text(tr("doc.export.document"));
  Pango::AttrList attributes;
  auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  attributes.insert(weight);
  title_.set_attributes(attributes);
  title_.set_margin_bottom(4);
  pack_start(title_, Gtk::PACK_SHRINK);
  pack_start(zipTile_, Gtk::PACK_SHRINK);
  pack_start(internalTile_, Gtk::PACK_SHRINK);
  pack_start(titlesTile_, Gtk::PACK_SHRINK);
  pack_start(entries_, Gtk::PACK_SHRINK);
  progress_.set_show_text(true);
  progress_.set_margin_start(12);
  progress_.set_margin_end(12);
  // Keeps show_all_children from revealing the bar; showProgress shows it when it is needed.
  progress_.set_no_show_all(true);
  pack_start(progress_, Gtk::PACK_SHRINK);
  set_margin_top(8);
  set_margin_bottom(8);
  showEntries();
  show_all_children();
}

DocExportModal::~DocExportModal() {
  // The timer's lambda holds this and would go on firing after the sheet is gone.
  pulse_.disconnect();
}

void DocExportModal::showEntries() {
  // get_children returns its own list, so removing rows does not disturb the loop.
  for (Gtk::Widget* old : entries_.get_children())
    entries_.remove(*old);  // a removed managed widget is deleted
  for (const Entry& entry : kEntries) {
    const AppMimeTypes kind = zip_ ? entry.zipped : entry.plain;
    Gtk::Button* row =
        sheetRow(entry.icon, "*." + std::string(extension(kind)), [this, kind] { run(kind); });
    entries_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  entries_.set_sensitive(!busy_);
  entries_.show_all();
}

void DocExportModal::showProgress(std::size_t done, std::size_t total) {
  // 200 drops show no bar, 201 do. At 50 of 250 the bar stands at 0.2 and reads 50 / 250.
  if (total <= kProgressShownAbove)
    return;
  progress_.show();
  if (done < total) {
    progress_.set_fraction(static_cast<double>(done) / static_cast<double>(total));
    progress_.set_text(std::to_string(done) + " / " + std::to_string(total));
    return;
  }
  // Only the document itself is left to write: its steps are not counted.
  progress_.set_text(std::to_string(total) + " / " + std::to_string(total));
  // A repeated final report must not start a second timer, since pulse_ can stop only the one it
  // holds.
  if (!pulse_.connected()) {
    pulse_ = Glib::signal_timeout().connect(
        [this] {
          progress_.pulse();
          return true;
        },
        100);
  }
}

void DocExportModal::run(AppMimeTypes kind) {
  if (busy_)
    return;
  // Nothing clears busy_ again: one sheet runs one export, whatever its outcome.
  busy_ = true;
  zipTile_.set_sensitive(false);
  internalTile_.set_sensitive(false);
  titlesTile_.set_sensitive(false);
  entries_.set_sensitive(false);
  const std::weak_ptr<bool> life = life_;
  ExportProgress progress = [this, life](std::size_t done, std::size_t total) {
    if (!life.expired())
      showProgress(done, total);
  };
  Task<std::optional<std::string>> exporting =
      export_(kind, internal_, showTitles_, std::move(progress));
  // The lambda takes its data as parameters, which are kept in the coroutine's frame; captures
  // would go with the temporary closure when this statement ends, while the coroutine may still be
  // waiting.
  spawn([](Task<std::optional<std::string>> exporting, std::weak_ptr<bool> life,
           DocExportModal* self) -> Task<void> {
    const std::optional<std::string> result = co_await std::move(exporting);
    // The export outlives a sheet closed meanwhile: its outcome is still worth saying.
    AppMessenger::push(result ? *result : tr("app.error"));
    if (life.expired())
      co_return;
    // onClose_ may destroy the sheet, so the timer is stopped first and nothing follows the call.
    self->pulse_.disconnect();
    if (self->onClose_)
      self->onClose_();
  }(std::move(exporting), life, this));
}

}  // namespace zorv
