#pragma once

#include <nlohmann/json.hpp>

namespace zorv {

// Key order is part of every record's form, so all JSON is ordered.
using Json = nlohmann::ordered_json;

}  // namespace zorv
