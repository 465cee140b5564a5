/*
 * Lets sync read, write, delete and list raw JSON records without knowing whether they are drops
 * or flows. The variant holds a pointer to one of the two stores, and the methods pick the code
 * for it with std::visit or std::get_if. Reads and removals go straight to the store's database
 * under the store's name, while putJson goes through the store itself after a check.
 */
#include "sync/doc_store.h"

#include <utility>

#include "runtime/errors.h"

namespace zorv {

DocType DocStore::type() const {
  return std::holds_alternative<Store<DropDoc>*>(store_) ? DocType::drop : DocType::flow;
}

Task<std::optional<Json>> DocStore::getJson(std::string id) const {
  co_return std::visit([&id](auto* store) { return store->database().get(store->name(), id); },
                       store_);
}

Task<void> DocStore::putJson(std::string id, Json record) {
  if (auto* drops = std::get_if<Store<DropDoc>*>(&store_)) {
    // A drop reads any body it does not know as empty, so a flow's map would pass for one.
    const auto body = record.is_object() ? record.find("body") : record.end();
    // A missing or null body passes; a map such as {"a": 1} throws before anything is written.
    if (record.is_object() && body != record.end() && !body->is_null() && !body->is_array())
      throw TypeError("a drop's \"body\" must be a list");
    Task<Json> written = (*drops)->putJson(std::move(id), std::move(record));
    co_await written;
  } else {
    Task<Json> written =
        std::get<Store<FlowDoc>*>(store_)->putJson(std::move(id), std::move(record));
    co_await written;
  }
}

Task<void> DocStore::remove(std::string id) {
  std::visit([&id](auto* store) { store->database().remove(store->name(), id); }, store_);
  co_return;
}

Task<std::vector<std::string>> DocStore::allIds() const {
  co_return std::visit([](auto* store) { return store->database().keys(store->name()); }, store_);
}

std::vector<std::pair<std::string, std::string>> DocStore::updatedAtById() const {
  std::vector<std::pair<std::string, std::string>> times;
  std::visit(
      [&times](auto* store) {
        store->database().forEach(store->name(), [&times](const RecordView& record) {
          const FieldValue* value = record.field("updatedAt");
          // A field that is missing or holds something other than text, such as a number, gives an
          // empty string, so the id is still listed.
          const auto* text = value ? std::get_if<std::string>(value) : nullptr;
          times.emplace_back(record.key(), text ? *text : std::string());
        });
      },
      store_);
  return times;
}

bool DocStore::isLive(const std::string& id) const {
  return std::visit(
      [&id](auto* store) {
        const auto json = store->database().get(store->name(), id);
        // A missing record, or one that is not an object, is not live; otherwise "deletedAt" must
        // be absent or null.
        if (!json || !json->is_object())
          return false;
        const auto deletedAt = json->find("deletedAt");
        return deletedAt == json->end() || deletedAt->is_null();
      },
      store_);
}

std::size_t DocStore::liveCount() const {
  return std::visit(
      [](auto* store) {
        const Finder live{.filter = Filter::equals("deletedAt", nullptr)};
        return store->database().findKeys(store->name(), live).size();
      },
      store_);
}

}  // namespace zorv
