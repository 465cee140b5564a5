#pragma once

#include <string>

#include "import_export/html_tree.h"

namespace zorv {

// The content of a table cell for a label: Pango markup with GTK link elements (<a href>), and
// the same as plain text. Marks become <b>, <i>, <u>, <s>, <tt>, <sub>, <sup>; headings are
// bold; blocks and <br> start new lines; images show their alt text or "[image]"; a nested
// table is flattened into lines. `rule` tells a cell whose only content is a horizontal rule.
struct HtmlCellText {
  std::string markup;
  std::string text;
  bool rule = false;
};

HtmlCellText htmlCellText(const HtmlNode& cell);

// How text nodes are written outside <pre>: line feeds, tabs and returns count as spaces, and
// white space that holds a line feed at the start or end of a text is source layout, dropped.
// Spaces typed in the text are kept. Empty when nothing is left.
std::string htmlFlowText(std::string_view text);

}  // namespace zorv
