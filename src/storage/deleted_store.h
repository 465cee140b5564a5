#pragma once

#include <optional>
#include <string>

#include "documents/deleted_doc.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// The deletion log: which documents were deleted for good, so that sync can pass it on.
class DeletedStore {
 public:
  static constexpr const char* kName = "deleted";

  explicit DeletedStore(std::unique_ptr<Database> database) : store_(kName, std::move(database)) {}

  // Records the deletion of the id now (replacing an earlier record of it).
  Task<DeletedDoc> put(std::string id);
  Task<std::optional<DeletedDoc>> get(std::string id) const { return store_.get(std::move(id)); }
  Store<DeletedDoc>& store() { return store_; }

 private:
  Store<DeletedDoc> store_;
};

}  // namespace zorv
