/*
 * Edits single fields of a stored record as a read, an in-memory edit and a write of the whole
 * map. The field methods differ only in the edit they pass to change, which starts the write
 * without waiting for it. In contrast, put and deleteForever wait for the storage to finish.
 */
#include "notes/change_with.h"

#include <utility>

#include "documents/doc_options.h"
#include "documents/json_fields.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "storage/store_lookup.h"

namespace zorv {

template <typename T>
ChangeWith<T>::ChangeWith(std::string id, Store<T>& store, DeletedStore& deletedStore,
                          SyncStack& syncStack)
    : id_(std::move(id)), store_(store), deletedStore_(deletedStore), syncStack_(syncStack) {}

template <typename T>
ChangeWith<T>::ChangeWith(std::string id)
    : ChangeWith(std::move(id), getStore<T>(), getDeletedStore(), services().get<SyncStack>()) {}

template <typename T>
Task<std::optional<Json>> ChangeWith<T>::get() const {
  std::optional<Json> map = co_await store_.getJson(id_);
  if (map)
    (*map)["updatedAt"] = now();
  co_return map;
}

template <typename T>
Task<void> ChangeWith<T>::put(Json map) {
  co_await store_.putJson(id_, std::move(map));
}

template <typename T>
Task<void> ChangeWith<T>::change(std::function<void(Json&)> edit) {
  std::optional<Json> map = co_await get();
  if (!map)
    co_return;
  // The edit runs to its end while the calling method is suspended, so edits may capture that
  // method's parameters by reference. If it throws, the write below is not started.
  edit(*map);
  // Lists follow the store's change listener, so nobody waits for the write itself.
  spawn(store_.putJson(id_, std::move(*map)));
}

template <typename T>
Task<void> ChangeWith<T>::withDeletedAt(std::string deletedAt) {
  co_await change([&deletedAt](Json& map) { map["deletedAt"] = std::move(deletedAt); });
}

template <typename T>
Task<void> ChangeWith<T>::withRestore() {
  // Restoring stores an explicit null; the key stays in the map.
  co_await change([](Json& map) { map["deletedAt"] = nullptr; });
}

template <typename T>
Task<void> ChangeWith<T>::withArea(std::string area) {
  co_await change([&area](Json& map) { map["area"] = std::move(area); });
}

template <typename T>
Task<void> ChangeWith<T>::withTags(TextSet tags) {
  co_await change([&tags](Json& map) { map["tags"] = tags.items(); });
}

template <typename T>
Task<void> ChangeWith<T>::withLabel(std::string label) {
  co_await change(
      [&label](Json& map) { map["label"] = label.empty() ? Json() : Json(std::move(label)); });
}

template <typename T>
Task<void> ChangeWith<T>::withOccurredOn(std::optional<std::string> occurredOn) {
  co_await change([&occurredOn](Json& map) { map["occurredOn"] = nullableText(occurredOn); });
}

template <typename T>
Task<void> ChangeWith<T>::withOption(std::string name, bool value) {
  co_await change([&name, value](Json& map) {
    const Json& options = member(map, "options");
    if (!options.is_object())
      throw TypeError(std::string("\"options\" must be a JSON object, not ") + options.type_name());
    // The round trip through DocOptions reduces the object to what that type writes. The flag is
    // then set on top, and a name not yet present is added.
    Json rewritten = DocOptions::fromJson(options).toJson();
    rewritten[name] = value;
    map["options"] = std::move(rewritten);
  });
}

template <typename T>
Task<void> ChangeWith<T>::deleteForever() {
  // The lookup comes first so that an unknown id is neither logged as deleted nor queued. Removal
  // precedes the log entry, so a removal that throws leaves no deletion record.
  const std::optional<Json> stored = co_await store_.getJson(id_);
  if (!stored)
    co_return;
  co_await store_.remove(id_);
  co_await deletedStore_.put(id_);
  syncStack_.top(id_, kType);
}

// The template bodies exist only in this source, so the two permitted types are instantiated here
// to match the header's extern declarations.
template class ChangeWith<DropDoc>;
template class ChangeWith<FlowDoc>;

}  // namespace zorv
