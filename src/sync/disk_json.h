#pragma once

#include <optional>
#include <string_view>

#include "documents/json.h"

namespace zorv {

// The answer's body as a JSON object, or none when it is not one.
std::optional<Json> parseJsonObject(std::string_view body);

}  // namespace zorv
