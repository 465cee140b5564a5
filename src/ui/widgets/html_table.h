#pragma once

#include <string>
#include <vector>

#include "import_export/html_tree.h"

namespace zorv {

// One cell of an HTML table placed on the grid of rows and columns (spans taken into account).
struct HtmlTableCell {
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;
  bool header = false;
  // A cell showing only a horizontal rule.
  bool rule = false;
  // Pango markup with GTK link elements, and the same as plain text.
  std::string markup;
  std::string text;
  // "", "center" or "right" (text-align of the cell).
  std::string align;
};

struct HtmlTable {
  std::vector<HtmlTableCell> cells;
  int rows = 0;
  int columns = 0;
};

// The rows (<tr>, also inside <thead>, <tbody>, <tfoot>) and cells (<td>, <th>) of a <table>
// element. Spans are bounded and a table is cut at kMaxHtmlTableRows rows and
// kMaxHtmlTableColumns columns, so hostile input stays cheap.
inline constexpr int kMaxHtmlTableRows = 2000;
inline constexpr int kMaxHtmlTableColumns = 64;
HtmlTable readHtmlTable(const HtmlNode& table);

}  // namespace zorv
