#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"

namespace zorv {

// One record change of a committed write: no old value for an addition, no new value for a
// deletion.
struct RecordChange {
  std::string key;
  std::optional<Json> oldValue;
  std::optional<Json> newValue;
};

using ChangeBatch = std::vector<RecordChange>;

}  // namespace zorv
