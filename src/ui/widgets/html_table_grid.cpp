/*
 * Builds the widgets for a table that has already been placed on its grid. Each cell becomes one
 * managed widget attached at its own row, column and spans, so the container owns it. Link clicks
 * in the labels all end in the caller's callback.
 */
#include "ui/widgets/html_table_grid.h"

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <cmath>

namespace zorv {

namespace {

Gtk::Widget* makeCell(const HtmlTableCell& cell,
                      const std::function<void(const std::string&)>& onLink) {
  if (cell.rule) {
    auto* rule = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    rule->set_valign(Gtk::ALIGN_CENTER);
    rule->set_hexpand(true);
    return rule;
  }
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_markup(cell.markup);
  // Markup that GTK could not read leaves the label empty: show the plain text then.
  if (label->get_text().empty() && !cell.text.empty())
    label->set_text(cell.text);
  label->set_selectable(true);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // Limits the natural width, so that a long paragraph wraps instead of stretching its column.
  label->set_max_width_chars(50);
  label->set_valign(Gtk::ALIGN_START);
  label->set_halign(Gtk::ALIGN_FILL);
  label->set_hexpand(true);
  // This has to follow set_selectable(true), which makes a label focusable.
  label->set_can_focus(false);
  if (cell.align == "center") {
    // The x alignment moves the text as a whole, while the justification lines up its wrapped
    // lines with each other, so both are set.
    label->set_xalign(0.5);
    label->set_justify(Gtk::JUSTIFY_CENTER);
  } else if (cell.align == "right") {
    label->set_xalign(1);
    label->set_justify(Gtk::JUSTIFY_RIGHT);
  } else {
    label->set_xalign(0);
  }
  label->set_yalign(0);
  // The handler keeps its own copy of `onLink`, as it outlives this call. The final false connects
  // it ahead of the default handler, which the returned true then stops.
  label->signal_activate_link().connect(
      [onLink](const Glib::ustring& uri) {
        if (!uri.empty() && onLink)
          onLink(uri);
        return true;  // handled: the label must not open the URI itself
      },
      false);
  return label;
}

}  // namespace

Gtk::Grid* makeHtmlTableGrid(const HtmlTable& table, double textSize,
                             const std::function<void(const std::string&)>& onLink) {
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_spacing(static_cast<guint>(std::lround(textSize * 0.75)));
  grid->set_row_spacing(static_cast<guint>(std::lround(textSize * 0.25)));
  grid->get_style_context()->add_class("html-table");
  for (const HtmlTableCell& cell : table.cells)
    grid->attach(*makeCell(cell, onLink), cell.column, cell.row, cell.columnSpan, cell.rowSpan);
  grid->show_all();
  return grid;
}

}  // namespace zorv
