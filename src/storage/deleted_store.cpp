/*
 * Builds a deletion record stamped with the current time and stores it under its id.
 */
#include "storage/deleted_store.h"

#include "documents/timestamp.h"

namespace zorv {

Task<DeletedDoc> DeletedStore::put(std::string id) {
  DeletedDoc doc{.id = id, .deletedAt = now(), .modified = std::nullopt};
  co_return co_await store_.put(std::move(id), std::move(doc));
}

}  // namespace zorv
