#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"
#include "documents/ordered_map.h"
#include "documents/text_set.h"

namespace zorv {

// Per area: active and trashed documents and the tags in use (sorted).
struct AreaCount {
  int active = 0;
  int deleted = 0;
  TextSet tags{};

  bool operator==(const AreaCount&) const = default;
};

// Areas in the order in which they first appear among the stored records.
using AreaCounts = OrderedMap<std::string, AreaCount>;

class Database;

// Counts the raw records of a store without turning them into typed records.
AreaCounts countAllByArea(const Database& database, std::string_view store);

// What counting reads of one record value: none for a record without an area, which is not
// counted.
struct AreaFacts {
  std::optional<std::string> area;
  bool trashed = false;
  std::vector<std::string> tags;
};
AreaFacts areaFactsOf(const Json& record);

}  // namespace zorv
