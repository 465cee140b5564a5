#include "storage/init_area_tags.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "documents/area_tags.h"
#include "documents/json_fields.h"
#include "documents/text_helpers.h"
#include "documents/text_set.h"
#include "storage/record_view.h"

namespace zorv {

namespace {

struct AreasAndTags {
  TextSet areas;
  TextSet tags;
};

// Runs after every burst of drop edits, so records of the usual shape are read from their indexed
// fields; parsing every record into a typed one would stall the loop on a large store. Anything
// else goes through the record type, which gives the same texts (the cubits normalise both).
template <typename T>
AreasAndTags collect(const Store<T>& store) {
  AreasAndTags found;
  store.database().forEach(store.name(), [&found](const RecordView& record) {
    const FieldValue* area = record.field("area");
    const FieldValue* tags = record.field("tags");
    const auto* areaText = area ? std::get_if<std::string>(area) : nullptr;
    const auto* tagTexts = tags ? std::get_if<std::vector<std::string>>(tags) : nullptr;
    if (areaText && tagTexts) {
      found.areas.insert(*areaText);
      for (const auto& tag : *tagTexts)
        found.tags.insert(tag);
      return;
    }
    const T doc = T::fromJson(record.json());
    found.areas.insert(doc.area);
    for (const auto& tag : doc.tags)
      found.tags.insert(tag);
  });
  return found;
}

// The area and tags of a changed record's value, read as the record types read them.
AreasAndTags areaAndTagsOf(const Json& value) {
  AreasAndTags found;
  const Json& area = member(value, "area");
  found.areas.insert(area.is_null() ? *docAreas().begin() : jsonToText(area));
  found.tags = tagsFromDynamic(member(value, "tags"));
  return found;
}

bool holdsAll(const TextSet& set, const TextSet& wanted) {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&set](const std::string& item) { return set.contains(item); });
}

std::vector<std::string> joined(const TextSet& first, const TextSet& second) {
  std::vector<std::string> list = first.items();
  list.insert(list.end(), second.begin(), second.end());
  return list;
}

}  // namespace

Task<void> initAreaTags(Store<DropDoc>& drops, Store<FlowDoc>& flows, AreasCubit& areas,
                        TagsCubit& tags) {
  const AreasAndTags fromDrops = collect(drops);
  const AreasAndTags fromFlows = collect(flows);
  areas.setList(joined(fromDrops.areas, fromFlows.areas));
  tags.setList(joined(fromDrops.tags, fromFlows.tags));
  co_return;
}

Task<void> updateAreaTags(const ChangeBatch& batch, Store<DropDoc>& drops, Store<FlowDoc>& flows,
                          AreasCubit& areas, TagsCubit& tags) {
  AreasAndTags added;
  for (const RecordChange& change : batch) {
    const AreasAndTags after = change.newValue ? areaAndTagsOf(*change.newValue) : AreasAndTags{};
    if (change.oldValue) {
      const AreasAndTags before = areaAndTagsOf(*change.oldValue);
      if (!holdsAll(after.areas, before.areas) || !holdsAll(after.tags, before.tags)) {
        // Only a look at every record tells whether another one still uses it.
        co_await initAreaTags(drops, flows, areas, tags);
        co_return;
      }
    }
    for (const auto& area : after.areas)
      added.areas.insert(areaFromString(area));
    for (const auto& tag : after.tags)
      added.tags.insert(tag);
  }
  if (!holdsAll(areas.state(), added.areas))
    areas.setList(joined(areas.state(), added.areas));
  if (!holdsAll(tags.state(), added.tags))
    tags.setList(joined(tags.state(), added.tags));
}

}  // namespace zorv
