#pragma once

#include <optional>
#include <string>

#include "documents/config_map_types.h"
#include "documents/ordered_map.h"

namespace zorv {

// A choice's options: stored key → shown label, in the order they are offered.
using ConfigMapOptions = OrderedMap<std::string, std::string>;

// One field definition of a config map.
struct ConfigMapItem {
  std::string name;
  ConfigMapTypes type = ConfigMapTypes::string;
  std::optional<ConfigMapOptions> options{};  // only for a choice

  bool operator==(const ConfigMapItem&) const = default;
};

}  // namespace zorv
