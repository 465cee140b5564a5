#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// HTML of a Delta, written the way the common Quill Delta-to-HTML converter writes it with the
// options the app uses: class prefix "ql", inline styles (checklist items get the ☒/☐ styles and
// a data-checked attribute), text HTML-encoded, "p" paragraphs and "li" items, no background
// classes, links opening in a new target. Link and media targets pass through sanitizeLinkUrl and
// are decoded (decodeLinkEntities) before they are escaped. Line feeds become <br/> in text only,
// never inside an attribute value.
// withHtmlWrapper places the fragment in a complete page (htmlPage).
std::string deltaToHtml(const std::vector<Json>& ops, bool withHtmlWrapper = false);

// A complete UTF-8 page around an HTML fragment.
std::string htmlPage(std::string_view fragment);

// The HTML of Delta operations as a copy puts it on the clipboard: the fragment, marked UTF-8,
// inside a block that keeps white space as typed (the fragment writes runs of spaces as they
// are, and browsers would collapse them).
std::string clipboardHtml(const std::vector<Json>& ops);

}  // namespace zorv
