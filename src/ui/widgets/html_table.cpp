/*
 * Places the cells of a table element on a grid in one walk through the tree. Each cell takes the
 * next free column of its row, and Occupancy remembers the places that row spans reach into later
 * rows, so that cells there move to the right. What lies past the row or column limit is dropped.
 */
#include "ui/widgets/html_table.h"

#include <algorithm>
#include <charconv>

#include "ui/widgets/html_cell_markup.h"

namespace zorv {

namespace {

// Parsing stops at the first character that is not a digit, so "3px" gives 3. An empty,
// unreadable, overflowing, zero or negative value gives 1, and 100 with a limit of 64 gives 64.
int span(const HtmlNode& cell, const char* name, int limit) {
  const std::string value = htmlAttribute(cell, name, 32);
  int number = 1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || number < 1)
    return 1;
  return std::min(number, limit);
}

// Which grid places the cells of earlier rows already cover through their row spans.
class Occupancy {
 public:
  // A row that take() has not grown to yet is free. The column is not checked here, so it must be
  // below kMaxHtmlTableColumns.
  bool taken(int row, int column) const {
    return row < static_cast<int>(rows_.size()) && rows_[row][column];
  }
  void take(int row, int column, int rowSpan, int columnSpan) {
    if (static_cast<int>(rows_.size()) < row + rowSpan)
      rows_.resize(row + rowSpan, std::vector<bool>(kMaxHtmlTableColumns, false));
    for (int r = row; r < row + rowSpan; ++r) {
      for (int c = column; c < column + columnSpan; ++c)
        rows_[r][c] = true;
    }
  }

 private:
  std::vector<std::vector<bool>> rows_;
};

}  // namespace

HtmlTable readHtmlTable(const HtmlNode& table) {
  HtmlTable result;
  Occupancy occupancy;
  int row = -1;
  int column = 0;
  const auto startRow = [&] {
    ++row;
    column = 0;
  };
  walkHtml(
      table,
      [&](const HtmlNode& node) {
        if (!isHtmlElement(node))
          return HtmlDescend::over;
        const std::string_view tag = htmlTagName(node);
        if (tag == "tr") {
          startRow();
          return row < kMaxHtmlTableRows ? HtmlDescend::into : HtmlDescend::over;
        }
        if (tag != "td" && tag != "th") {
          // Row groups and stray wrappers are looked into; captions, column groups, nested
          // tables outside cells and hidden elements are not.
          const bool passOver =
              tag == "caption" || tag == "colgroup" || tag == "table" || isHiddenHtmlElement(tag);
          return passOver ? HtmlDescend::over : HtmlDescend::into;
        }
        // A cell that comes before any <tr> opens row 0 itself.
        if (row < 0)
          startRow();
        if (row >= kMaxHtmlTableRows)
          return HtmlDescend::over;
        // With a rowspan of 2 at row 0, column 0, the first cell of row 1 lands in column 1. The
        // limit has to be tested first, as taken() indexes with the column.
        while (column < kMaxHtmlTableColumns && occupancy.taken(row, column))
          ++column;
        if (column >= kMaxHtmlTableColumns)
          return HtmlDescend::over;
        HtmlTableCell cell;
        cell.row = row;
        cell.column = column;
        // Spans are cut at the edge of the grid: a colspan of 10 at column 60 becomes 4. The
        // checks above leave at least one place, so a span stays 1 or more.
        cell.rowSpan = std::min(span(node, "rowspan", 64), kMaxHtmlTableRows - row);
        cell.columnSpan = std::min(span(node, "colspan", 64), kMaxHtmlTableColumns - column);
        cell.header = tag == "th";
        HtmlCellText content = htmlCellText(node);
        cell.rule = content.rule;
        cell.markup = cell.header ? "<b>" + content.markup + "</b>" : std::move(content.markup);
        cell.text = std::move(content.text);
        const std::string align = htmlStyleValue(node, "text-align");
        if (align == "center" || align == "right")
          cell.align = align;
        occupancy.take(row, column, cell.rowSpan, cell.columnSpan);
        column += cell.columnSpan;
        // A row span can reach below the last <tr>: a single row with a rowspan of 3 gives 3 rows.
        result.rows = std::max(result.rows, cell.row + cell.rowSpan);
        result.columns = std::max(result.columns, column);
        result.cells.push_back(std::move(cell));
        return HtmlDescend::over;
      },
      [](const HtmlNode&) {});
  return result;
}

}  // namespace zorv
