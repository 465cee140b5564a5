#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes everything but the unreserved characters, so a value or a path segment can
// never add a parameter or a path step of its own.
std::string escapeUrlPart(std::string_view text);

// The address with the parameters appended as an escaped query ("?" or "&" as needed).
std::string withQuery(std::string url, const QueryParams& params);

}  // namespace zorv
