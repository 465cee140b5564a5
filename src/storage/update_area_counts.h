#pragma once

#include <optional>
#include <utility>

#include "storage/area_counts.h"
#include "storage/record_change.h"
#include "storage/store_counts_cubit.h"

namespace zorv {

// Whether a batch can change the counts: an addition, a deletion, or an update that changes
// "deletedAt", "area" or the set of "tags". An edit of the title or the body cannot.
bool affectsAreaCounts(const ChangeBatch& batch);

// The counts after the batch, worked out from the changed records alone; none when only counting
// every record can tell (an area appears or goes, or a record loses a tag, which another record
// of its area may still carry).
std::optional<AreaCounts> countsAfter(const AreaCounts& counts, const ChangeBatch& batch);

// Updates the counts when the batch affects them, from the changed records when it can.
template <typename T>
Task<void> updateAreaCounts(StoreCountsCubit<T>& counts, ChangeBatch batch) {
  if (!affectsAreaCounts(batch))
    co_return;
  if (auto next = countsAfter(counts.state(), batch)) {
    counts.set(std::move(*next));
    co_return;
  }
  co_await counts.fetch();
}

}  // namespace zorv
