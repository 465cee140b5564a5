#include "storage/update_area_counts.h"

#include <set>
#include <string>

#include "documents/json_fields.h"
#include "documents/text_helpers.h"

namespace zorv {

namespace {

// Missing or not a list: no tags.
std::set<std::string> tagSet(const Json& record) {
  std::set<std::string> tags;
  const Json& value = member(record, "tags");
  if (value.is_array()) {
    for (const Json& tag : value)
      tags.insert(jsonToText(tag));
  }
  return tags;
}

bool differ(const Json& before, const Json& after, const std::string& key) {
  return member(before, key) != member(after, key);
}

}  // namespace

bool affectsAreaCounts(const ChangeBatch& batch) {
  for (const RecordChange& change : batch) {
    if (!change.oldValue || !change.newValue)
      return true;
    const Json& before = *change.oldValue;
    const Json& after = *change.newValue;
    if (differ(before, after, "deletedAt") || differ(before, after, "area") ||
        tagSet(before) != tagSet(after))
      return true;
  }
  return false;
}

}  // namespace zorv
