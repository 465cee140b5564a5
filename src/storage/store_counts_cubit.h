#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "documents/ordered_map.h"
#include "documents/text_set.h"
#include "runtime/cubit.h"
#include "runtime/task.h"
#include "storage/area_counts.h"
#include "storage/store.h"

namespace zorv {

// Per-area counts of one store's documents, for the drawer and the filter screens.
template <typename T>
class StoreCountsCubit : public Cubit<AreaCounts> {
 public:
  explicit StoreCountsCubit(Store<T>& store) : Cubit(AreaCounts{}), store_(store) {}

  // Counts the store again and publishes the result.
  Task<void> fetch() {
    AreaCounts counts = co_await store_.countAllByArea();
    emit(std::move(counts));
  }

  // Publishes counts worked out from the changes alone.
  void set(AreaCounts counts) { emit(std::move(counts)); }

  // Each area's trashed count when `deleted`, else its active count, in the state's order.
  OrderedMap<std::string, int> getCounts(bool deleted) const {
    OrderedMap<std::string, int> counts;
    for (const auto& [area, count] : state())
      counts.set(area, deleted ? count.deleted : count.active);
    return counts;
  }

  // The tags in use in the area; empty when the area has no documents.
  TextSet getTagsByArea(std::string_view area) const {
    const auto it = state().find(area);
    return it == state().end() ? TextSet{} : it->second.tags;
  }

 private:
  Store<T>& store_;
};

}  // namespace zorv
