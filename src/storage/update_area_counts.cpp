/*
 * Decides from the old and new records of a batch whether the per-area counts are touched, and
 * works out new counts on a copy. Each change first takes its old record out of its area, then
 * puts its new one in. When a change cannot be settled from the batch alone, countsAfter gives
 * nothing, and the caller has to count afresh.
 */
#include "storage/update_area_counts.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "documents/json_fields.h"
#include "documents/text_helpers.h"

namespace zorv {

namespace {

// Missing or not a list: no tags.
std::set<std::string> tagSet(const Json& record) {
  // A set, so order and repeats do not matter: ["a", "b"] equals ["b", "a", "a"].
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

std::optional<AreaCounts> countsAfter(const AreaCounts& counts, const ChangeBatch& batch) {
  AreaCounts next = counts;
  for (const RecordChange& change : batch) {
    const AreaFacts before = change.oldValue ? areaFactsOf(*change.oldValue) : AreaFacts{};
    const AreaFacts after = change.newValue ? areaFactsOf(*change.newValue) : AreaFacts{};
    if (before.area) {
      if (before.area != after.area)
        return std::nullopt;
      for (const auto& tag : before.tags) {
        if (std::find(after.tags.begin(), after.tags.end(), tag) == after.tags.end())
          return std::nullopt;
      }
      const auto it = next.find(*before.area);
      if (it == next.end())
        return std::nullopt;
      AreaCount count = it->second;
      // An update within one area passes here and the increment below: trashing one of 3 active
      // records beside 1 deleted gives 2 and 1, then 2 and 2.
      --(before.trashed ? count.deleted : count.active);
      next.set(*before.area, std::move(count));
    }
    if (after.area) {
      const auto it = next.find(*after.area);
      if (it == next.end())
        return std::nullopt;  // a new area's place follows the records' order
      AreaCount count = it->second;
      ++(after.trashed ? count.deleted : count.active);
      // An update that loses a tag has already returned above, so the area's tags can only grow
      // here.
      std::set<std::string> tags(count.tags.begin(), count.tags.end());
      tags.insert(after.tags.begin(), after.tags.end());
      count.tags = TextSet::from(tags);
      next.set(*after.area, std::move(count));
    }
  }
  return next;
}

}  // namespace zorv
