#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// The plain-text table of an index-list body (settings object first, then the entries): per
// entry a line with check mark, title, count and link, an indented line with label and date,
// the indented description and an empty line. Only fields the settings show are written, except
// the link, which is always written.
std::string indexListToTextTable(const std::vector<Json>& items);
// The lines of one entry in that table, with the settings object of its list.
std::string indexListTextEntry(const Json& settings, const Json& entry);

// The cells of the index-list table, shared by its HTML and document forms. Three columns; per
// entry a title row (with a check cell when "check" is shown), a row of count, label and date as
// far as shown, a description row when shown, and a rule row.
enum class IndexCellKind { check, title, count, label, date, description, rule };
struct IndexListCell {
  IndexCellKind kind = IndexCellKind::title;
  std::string text{};  // plain: the check mark for `check`, "" for `rule`
  int span = 1;        // columns taken
  // The title's link target when links are shown: sanitized and decoded, "" for an entry
  // without a link.
  std::optional<std::string> href{};
};
using IndexListRow = std::vector<IndexListCell>;
std::vector<IndexListRow> indexListTableRows(const std::vector<Json>& items);

// The HTML table of an index-list body for the read view. Text is escaped with escapeHtml and
// link targets pass through sanitizeLinkUrl and decodeLinkEntities.
std::string indexListToHtmlTable(const std::vector<Json>& items);

// The index list as Delta operations, for renderers of rich text: per entry one list line (a
// task item when "check" is shown, else a bullet) with the title, "(count)" and the link, then
// nested bullets for "label | date" and for each line of the description, as far as shown.
std::vector<Json> indexListToDelta(const std::vector<Json>& items);

// "&", "<", ">", double and single quote as character references; none gives "".
std::string escapeHtml(std::optional<std::string_view> text);

// A link target from a document made harmless for an href: white space at the start of each line
// removed, and "unsafe:" put in front unless it starts with http:, https:, ftp:, sftp:, file:,
// blob:, mailto:, tel:, data:image/, "#" or "/". Not HTML-escaped.
std::string sanitizeLinkUrl(std::string_view url);

// A link address with the character references HTML writers put into addresses ("&amp;", "&lt;",
// "&gt;", "&quot;", "&#x27;", "&#40;", "&#41;") read as their characters, one reference after the
// other, as the reference Delta converter reads an address before escaping it: an address that
// already holds "&amp;" is then escaped once, not twice.
std::string decodeLinkEntities(std::string_view url);

}  // namespace zorv
