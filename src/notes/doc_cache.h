#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/database.h"
#include "storage/finder.h"
#include "storage/record_view.h"

namespace zorv {

// Documents decoded from their records, kept per record revision so that a list reload or a
// search keystroke parses only what changed. Lists share the decoded documents instead of
// copying them. An entry goes when its record is read at a newer revision, and entries of
// removed records go at the next query that finds the cache larger than the store.
template <typename T>
class DocCache {
 public:
  using Ptr = std::shared_ptr<const T>;

  // The record read as a T (T::fromJson, which may throw for a malformed record).
  Ptr get(const RecordView& record) {
    auto it = entries_.find(record.key());
    if (it != entries_.end() && it->second.revision == record.revision())
      return it->second.doc;
    auto doc = std::make_shared<const T>(T::fromJson(record.json()));
    if (it == entries_.end())
      entries_.emplace(record.key(), Entry{record.revision(), doc});
    else
      it->second = Entry{record.revision(), doc};
    return doc;
  }

  // The documents the finder keeps, in its order (all records in key order without a filter).
  std::vector<Ptr> find(const Database& database, std::string_view store, const Finder& finder) {
    Finder decoding = finder;
    // Decoding inside the filter sees each kept record at its revision, with no second lookup.
    decoding.filter = Filter([this, &finder](const RecordView& record) {
      if (finder.filter && !finder.filter->matches(record))
        return false;
      get(record);
      return true;
    });
    const std::vector<std::string> keys = database.findKeys(store, decoding);
    std::vector<Ptr> docs;
    docs.reserve(keys.size());
    for (const auto& key : keys)
      docs.push_back(entries_.find(key)->second.doc);
    if (entries_.size() > database.count(store))
      dropRemoved(database, store);
    return docs;
  }

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t revision = 0;
    Ptr doc;
  };

  void dropRemoved(const Database& database, std::string_view store) {
    std::erase_if(entries_,
                  [&](const auto& entry) { return !database.contains(store, entry.first); });
  }

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zorv
