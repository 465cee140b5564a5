#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/text_set.h"
#include "runtime/task.h"
#include "storage/deleted_store.h"
#include "storage/store.h"
#include "sync/sync_stack.h"

namespace zorv {

// Changes one field of a stored drop or flow without opening it in an editor. It works on the
// raw stored map, so keys the record type does not know survive. Every change also stamps
// "updatedAt", so it reaches other devices. An id that is not stored is left alone silently.
template <typename T>
class ChangeWith {
  static_assert(std::is_same_v<T, DropDoc> || std::is_same_v<T, FlowDoc>);

 public:
  static constexpr DocType kType = std::is_same_v<T, DropDoc> ? DocType::drop : DocType::flow;

  ChangeWith(std::string id, Store<T>& store, DeletedStore& deletedStore, SyncStack& syncStack);
  // Takes the store, the deletion log and the sync queue from the service registry.
  explicit ChangeWith(std::string id);

  // The stored map with "updatedAt" set to now, or none.
  Task<std::optional<Json>> get() const;
  // Replaces the stored record; a map that does not read as T throws TypeError.
  Task<void> put(Json map);

  // The field changes complete once the write has started; a failed write is only logged.
  Task<void> withDeletedAt(std::string deletedAt);
  Task<void> withRestore();
  Task<void> withArea(std::string area);
  Task<void> withTags(TextSet tags);
  // An empty label stores null.
  Task<void> withLabel(std::string label);
  Task<void> withOccurredOn(std::optional<std::string> occurredOn);
  // Rewrites "options" with its three flags, then sets `name`. A stored map without an
  // "options" object throws TypeError and nothing is written.
  Task<void> withOption(std::string name, bool value);

  // Removes the record, logs the deletion for sync and queues the id at the front.
  Task<void> deleteForever();

 private:
  Task<void> change(std::function<void(Json&)> edit);

  std::string id_;
  Store<T>& store_;
  DeletedStore& deletedStore_;
  SyncStack& syncStack_;
};

extern template class ChangeWith<DropDoc>;
extern template class ChangeWith<FlowDoc>;

}  // namespace zorv
