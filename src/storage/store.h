#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/json.h"
#include "runtime/errors.h"
#include "runtime/task.h"
#include "storage/area_counts.h"
#include "storage/database.h"
#include "storage/finder.h"

namespace zorv {

// The typed gateway to one database file: T's JSON form under the record's id. T provides
// `toJson()` and `static T fromJson(const Json&)`, which throws TypeError for a record of the
// wrong shape. Operations are coroutines for the callers on the event loop; the engine writes
// synchronously, so they finish inline.
template <typename T>
class Store {
 public:
  Store(std::string name, std::unique_ptr<Database> database)
      : name_(std::move(name)), database_(std::move(database)) {}

  const std::string& name() const { return name_; }
  Database& database() { return *database_; }
  const Database& database() const { return *database_; }

  // Writes doc.toJson() under the id; gives the written map read back.
  Task<T> put(std::string id, T doc) {
    const Json json = doc.toJson();
    database_->put(name_, id, json);
    co_return T::fromJson(json);
  }
  // Writes the map unchanged under the id, after checking that it reads as a T (TypeError
  // otherwise, and nothing is written), so one malformed record cannot spoil a whole list.
  Task<Json> putJson(std::string id, Json map) {
    if (!map.is_object())
      throw TypeError("a record must be a JSON object");
    static_cast<void>(T::fromJson(map));
    database_->put(name_, id, map);
    co_return map;
  }
  Task<std::optional<T>> get(std::string id) const {
    auto json = database_->get(name_, id);
    if (!json)
      co_return std::nullopt;
    co_return T::fromJson(*json);
  }
  Task<std::optional<Json>> getJson(std::string id) const { co_return database_->get(name_, id); }
  // Every record the finder keeps, in its order; no finder keeps all in key order.
  Task<std::vector<T>> find(std::optional<Finder> finder = std::nullopt) const {
    co_return decodeAll(finder ? database_->findKeys(name_, *finder) : database_->keys(name_));
  }
  // The first record whose "token" is the value.
  Task<std::optional<T>> findByStringValue(std::string value) const {
    co_return findFirst("token", std::move(value));
  }
  // The first record whose "createdAt" is the value.
  Task<std::optional<T>> getByCreatedAt(std::string createdAt) const {
    co_return findFirst("createdAt", std::move(createdAt));
  }
  Task<std::vector<std::string>> allIds() const { co_return database_->keys(name_); }
  Task<std::vector<T>> allDocs() const { co_return decodeAll(database_->keys(name_)); }
  // Nothing happens when there is no record under the id.
  Task<void> remove(std::string id) {
    database_->remove(name_, id);
    co_return;
  }
  Task<void> clearStore() {
    database_->clear(name_);
    co_return;
  }
  Task<AreaCounts> countAllByArea() const { co_return zorv::countAllByArea(*database_, name_); }

 private:
  std::vector<T> decodeAll(const std::vector<std::string>& keys) const {
    std::vector<T> docs;
    docs.reserve(keys.size());
    for (const auto& key : keys)
      docs.push_back(T::fromJson(*database_->get(name_, key)));
    return docs;
  }
  std::optional<T> findFirst(std::string path, std::string value) const {
    const auto keys = database_->findKeys(
        name_, Finder{.filter = Filter::equals(std::move(path), std::move(value)), .limit = 1});
    if (keys.empty())
      return std::nullopt;
    return T::fromJson(*database_->get(name_, keys.front()));
  }

  std::string name_;
  std::unique_ptr<Database> database_;
};

}  // namespace zorv
