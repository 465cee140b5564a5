/*
 * Looks a path up under the lock and adds it when new.
 */
#include "storage/field_paths.h"

namespace zorv {

const std::string* FieldPaths::intern(std::string_view path) {
  const std::lock_guard lock(mutex_);
  auto found = paths_.find(path);
  if (found == paths_.end())
    found = paths_.emplace(path).first;
  // Rehashing an unordered_set moves no elements, so pointers handed out earlier stay valid.
  return &*found;
}

}  // namespace zorv
