#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// The inserts of a Delta concatenated in order, trimmed at both ends; attributes are ignored.
// Embeds (images, formulas, any non-text insert) add nothing: a placeholder would turn up in
// previews, word counts and search hits although the user never typed it.
std::string deltaToText(const std::vector<Json>& ops);
// deltaToText, then simplifyString: what the drop search compares.
std::string deltaToSimplifiedText(const std::vector<Json>& ops);
// leadingLines of deltaToText, reading only the inserts those lines come from: a list preview
// of a long drop costs what it shows, not what the drop holds.
std::string deltaToLeadingLines(const std::vector<Json>& ops, std::size_t maxLines,
                                std::size_t maxLineChars);

// The first `maxLines` lines of the trimmed text (split at line feeds), each cut after
// `maxLineChars` code points, trimmed again. A label limits lines per paragraph, so a preview
// must be cut before it reaches one.
std::string leadingLines(std::string_view text, std::size_t maxLines, std::size_t maxLineChars);

// The text without Unicode white space (and byte order marks) at either end.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace zorv
