#pragma once

#include <string>
#include <vector>

#include "documents/json.h"

namespace zorv {

// An index-list body (settings object first, then the entries) as a GitHub Markdown table: a
// tick column when the settings show "check", the title (a link when the entry has one), then
// count, label, date and description as far as shown. Cell text is escaped, so "|" and markup
// stay characters; the lines of a description are joined with <br>. "" without entries.
std::string indexListToMarkdownTable(const std::vector<Json>& items);

}  // namespace zorv
