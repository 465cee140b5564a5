/*
 * Turns the counts of one flow into an app bar button that opens a sheet with a title and three
 * rows. The constructor formats the author sheets once, and each click builds a new sheet from the
 * stored members. A row carries its own copy of the value it puts on the clipboard.
 */
#include "ui/screens/flow/flow_counts_button.h"

#include <gtkmm/box.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <utility>

#include "app/translations.h"
#include "documents/author_sheets.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/sheet_row.h"

namespace zorv {

namespace {

// A row with an icon and a value, named by what it counts; a tap copies the value.
Gtk::Widget* countRow(const char* icon, const std::string& value, const std::string& what) {
  // The value is captured by copy, because a tap comes after openSheet() has returned.
  auto* row = sheetRow(icon, value, [value] {
    Gtk::Clipboard::get()->set_text(value);
    AppMessenger::pushKey("data.copiedAsText");
  });
  row->set_tooltip_text(what);
  row->get_accessible()->set_name(what + ": " + value);
  return row;
}

}  // namespace

// The author sheets are computed from counts_, since the parameter has been moved from by then;
// counts_ must therefore stay declared before authorSheets_.
FlowCountsButton::FlowCountsButton(std::string title, WordsAndCharacters counts)
    : AppBarButton(AppBarButton::Options{.icon = "dialog-information-symbolic",
                                         .tooltip = tr("flow.sort.counts")}),
      title_(std::move(title)),
      counts_(std::move(counts)),
      authorSheets_(formatAuthorSheets(counts_.characters)) {
  signal_clicked().connect(sigc::mem_fun(*this, &FlowCountsButton::openSheet));
}

void FlowCountsButton::openSheet() {
  auto* sheet = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* title = Gtk::make_managed<Gtk::Label>();
  // The label parses markup, so the title is escaped: a bare & or < in it would make the markup
  // malformed.
  title->set_markup("<b>" + Glib::Markup::escape_text(title_) + "</b>");
  title->set_margin_top(8);
  title->set_margin_bottom(8);
  sheet->pack_start(*title, Gtk::PACK_SHRINK);
  sheet->pack_start(
      *countRow("format-text-plaintext-symbolic", counts_.wordsText, tr("doc.property.words")),
      Gtk::PACK_SHRINK);
  sheet->pack_start(
      *countRow("insert-text-symbolic", counts_.charactersText, tr("doc.property.characters")),
      Gtk::PACK_SHRINK);
  sheet->pack_start(
      *countRow("text-x-generic-symbolic", authorSheets_, tr("doc.property.authorSheets")),
      Gtk::PACK_SHRINK);
  sheet->show_all();
  openBottomSheet(sheet);
}

}  // namespace zorv
