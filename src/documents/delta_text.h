#pragma once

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

// The text without Unicode white space (and byte order marks) at either end.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace zorv
