#pragma once

#include "storage/record_change.h"
#include "storage/store_counts_cubit.h"

namespace zorv {

// Whether a batch can change the counts: an addition, a deletion, or an update that changes
// "deletedAt", "area" or the set of "tags". An edit of the title or the body cannot.
bool affectsAreaCounts(const ChangeBatch& batch);

// Fetches the counts again when the batch affects them.
template <typename T>
Task<void> updateAreaCounts(StoreCountsCubit<T>& counts, ChangeBatch batch) {
  if (affectsAreaCounts(batch))
    co_await counts.fetch();
}

}  // namespace zorv
