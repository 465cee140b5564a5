#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "documents/delta_document.h"

namespace zorv {

// Larger HTML is not converted: a paste of it falls back to its plain text.
inline constexpr std::size_t kMaxHtmlToDeltaBytes = 16 * 1024 * 1024;

// The Delta of HTML as browsers, word processors and editors put it on the clipboard (UTF-8, or
// UTF-16 with a byte order mark), read with libxml2's forgiving HTML parser. Kept: headings,
// bold, italic, underline, strike, inline code, links that pass the renderers' safe-link rule,
// bullet, ordered and check lists nested by indent, quotes, code blocks (with their language),
// alignment, line breaks and table rows (cells apart by tabs). Everything else gives its text
// only: scripts, styles, images, media, form controls and the head give nothing. White space
// collapses as a browser shows it, except in "pre" and under a "white-space: pre…" style; a
// non-breaking space outside them is a space. None when the input is larger than
// kMaxHtmlToDeltaBytes or not readable text.
std::optional<DeltaDocument> htmlToDelta(std::string_view html);

}  // namespace zorv
