#include "storage/init_area_tags.h"

#include <string>
#include <variant>
#include <vector>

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

}  // namespace zorv
