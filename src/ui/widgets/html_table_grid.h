#pragma once

#include <gtkmm/grid.h>

#include <functional>
#include <string>

#include "ui/widgets/html_table.h"

namespace zorv {

// A managed grid showing an HTML table: each cell a selectable, wrapping label (a rule cell a
// separator). A click on a link in a cell calls `onLink` with its href; the label never opens
// anything itself.
Gtk::Grid* makeHtmlTableGrid(const HtmlTable& table, double textSize,
                             const std::function<void(const std::string&)>& onLink);

}  // namespace zorv
