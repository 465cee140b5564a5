/*
 * Writes an index list as a Markdown table. The first item holds the settings that choose the
 * columns, and the remaining items become one row each. Heading, rule and rows all go through
 * kColumns with the same shown() test, which keeps their cell counts equal.
 */
#include "import_export/list_markdown_table.h"

#include <string_view>

#include "import_export/delta_to_markdown.h"
#include "structured/index_entry_fields.h"
#include "structured/index_list_tables.h"

namespace zorv {
namespace {

struct Column {
  std::string_view field;
  std::string_view heading;
};

// The order here is the column order of the table. With only "check" set to true, the heading
// becomes "|   | Title |" and the rule "| --- | --- |".
constexpr Column kColumns[] = {{"check", " "},     {"title", "Title"},
                               {"count", "Count"}, {"label", "Label"},
                               {"date", "Date"},   {"description", "Description"}};

// Only the boolean true shows a field; the title is always shown, as in the HTML table.
bool shown(const Json& settings, std::string_view field) {
  if (field == "title")
    return true;
  if (!settings.is_object())
    return false;
  const auto it = settings.find(field);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

// A raw line break would end the table row. Each line is escaped on its own, so the added <br>
// stays markup: "a\nb" gives "a<br>b". Empty lines at the start add no <br>.
std::string multiLineCell(const std::string& text) {
  std::string cell;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (!cell.empty())
      cell += "<br>";
    cell += escapeMarkdown(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  return cell;
}

std::string cell(const Json& entry, std::string_view field) {
  if (field == "check")
    return isIndexEntryTicked(entry) ? "☒" : "☐";
  if (field == "title") {
    const std::string title = escapeMarkdown(indexEntryText(entry, "title"));
    const std::string link = indexEntryText(entry, "link");
    if (link.empty())
      return title;
    // Angle brackets let the target hold spaces and parentheses; they are escaped inside.
    std::string target;
    for (const char c : decodeLinkEntities(sanitizeLinkUrl(link))) {
      if (c == '<' || c == '>' || c == '\\')
        target += '\\';
      // Line breaks are dropped, as neither a table row nor a target in angle brackets can contain
      // one.
      if (c != '\n' && c != '\r')
        target += c;
    }
    // An entry without a title shows its link as the label, so the link text is not empty.
    return "[" + (title.empty() ? escapeMarkdown(link) : title) + "](<" + target + ">)";
  }
  if (field == "description")
    return multiLineCell(indexEntryText(entry, field));
  return escapeMarkdown(indexEntryText(entry, field));
}

}  // namespace

std::string indexListToMarkdownTable(const std::vector<Json>& items) {
  // One item is just the settings, without any entry.
  if (items.size() < 2)
    return "";
  std::string heading = "|";
  std::string rule = "|";
  for (const Column& column : kColumns) {
    if (!shown(items.front(), column.field))
      continue;
    heading += " " + std::string(column.heading) + " |";
    rule += " --- |";
  }
  std::string out = heading + "\n" + rule + "\n";
  for (std::size_t i = 1; i < items.size(); ++i) {
    out += "|";
    for (const Column& column : kColumns) {
      if (shown(items.front(), column.field))
        out += " " + cell(items[i], column.field) + " |";
    }
    out += "\n";
  }
  return out;
}

}  // namespace zorv
