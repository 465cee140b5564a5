/*
 * Counts active and trashed records and gathers the tags for each area of a store. Each record is
 * first reduced to its facts, from the indexed fields where these suffice and from parsed JSON
 * otherwise. The facts then go into one tally per area, and the result lists the areas in order of
 * first appearance.
 */
#include "storage/area_counts.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "documents/json_fields.h"
#include "documents/text_helpers.h"
#include "storage/database.h"
#include "storage/record_view.h"

namespace zorv {

namespace {

using RecordFacts = AreaFacts;

}  // namespace

AreaFacts areaFactsOf(const Json& record) {
  AreaFacts facts;
  const Json& area = member(record, "area");
  // A null area leaves the field unset, and countAllByArea then skips the record.
  if (!area.is_null())
    facts.area = jsonToText(area);
  facts.trashed = !member(record, "deletedAt").is_null();
  const Json& tags = member(record, "tags");
  if (tags.is_array()) {
    for (const Json& tag : tags)
      facts.tags.push_back(jsonToText(tag));
  }
  return facts;
}

namespace {

// The indexed fields answer for records of the usual shape without parsing. Anything else
// (a missing key, a numeric area, tags that are not all texts) is read from the parsed record so
// that its text form is exact.
RecordFacts factsOf(const RecordView& record) {
  const FieldValue* area = record.field("area");
  const FieldValue* deletedAt = record.field("deletedAt");
  const FieldValue* tags = record.field("tags");
  const bool usual = area && deletedAt && tags &&
                     (std::holds_alternative<std::string>(*area) ||
                      std::holds_alternative<std::nullptr_t>(*area)) &&
                     std::holds_alternative<std::vector<std::string>>(*tags);
  if (!usual)
    return areaFactsOf(record.json());
  RecordFacts facts;
  if (const auto* text = std::get_if<std::string>(area))
    facts.area = *text;
  // A null deletedAt means active; a value of another type, whatever it says, means trashed.
  facts.trashed = !std::holds_alternative<std::nullptr_t>(*deletedAt);
  facts.tags = std::get<std::vector<std::string>>(*tags);
  return facts;
}

struct Tally {
  int active = 0;
  int deleted = 0;
  std::set<std::string> tags;
};

}  // namespace

AreaCounts countAllByArea(const Database& database, std::string_view store) {
  // The map sorts areas by name, so their order of first appearance is kept separately.
  std::vector<std::string> order;
  std::map<std::string, Tally, std::less<>> tallies;
  database.forEach(store, [&](const RecordView& record) {
    RecordFacts facts = factsOf(record);
    if (!facts.area)
      return;
    auto [it, added] = tallies.try_emplace(*facts.area);
    if (added)
      order.push_back(*facts.area);
    Tally& tally = it->second;
    // A record adds to one of the two counts, but its tags are gathered either way: an active
    // record tagged "a" and a trashed one tagged "b" give 1, 1 and both tags.
    ++(facts.trashed ? tally.deleted : tally.active);
    tally.tags.insert(facts.tags.begin(), facts.tags.end());
  });
  AreaCounts counts;
  for (const auto& area : order) {
    const Tally& tally = tallies.find(area)->second;
    counts.set(area, AreaCount{.active = tally.active,
                               .deleted = tally.deleted,
                               .tags = TextSet::from(tally.tags)});
  }
  return counts;
}

}  // namespace zorv
