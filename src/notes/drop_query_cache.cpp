#include "notes/drop_query_cache.h"

#include <algorithm>
#include <utility>

#include "notes/doc_queries.h"
#include "storage/finder.h"

namespace zorv {
namespace {

bool isNullField(const FieldValue* value) {
  return value == nullptr || std::holds_alternative<std::nullptr_t>(*value);
}

std::uintptr_t addressOf(const std::string& key) {
  return reinterpret_cast<std::uintptr_t>(&key);
}

}  // namespace

std::size_t DropQueryCache::locate(const RecordView& record) {
  // The store visits its records in key order, so the row is usually the next one; the address
  // and the revision together tell it without reading the key.
  if (next_ < rows_.size() && rows_[next_].keyAddress == addressOf(record.key()) &&
      rows_[next_].revision == record.revision()) {
    return next_++;
  }
  const auto it =
      std::lower_bound(rows_.begin(), rows_.end(), record.key(),
                       [](const Row& row, const std::string& key) { return row.key < key; });
  const auto index = static_cast<std::size_t>(it - rows_.begin());
  if (it == rows_.end() || it->key != record.key())
    rows_.insert(it, Row{.key = record.key()});
  Row& row = rows_[index];
  if (row.revision != record.revision() || row.keyAddress != addressOf(record.key())) {
    row = Row{.key = record.key(),
              .keyAddress = addressOf(record.key()),
              .revision = record.revision(),
              .area = std::nullopt,
              .deleted = !isNullField(record.field("deletedAt")),
              .occurred = !isNullField(record.field("occurredOn")),
              .tags = textList(record, "tags")};
    if (const FieldValue* area = record.field("area")) {
      if (const auto* text = std::get_if<std::string>(area))
        row.area = *text;
    }
  }
  next_ = index + 1;
  return index;
}

std::vector<std::shared_ptr<const DropListRow>> DropQueryCache::find(const Database& database,
                                                                     std::string_view store,
                                                                     const DocFilter& filter) {
  const ListConditions conditions = listConditions(filter);
  const SortOrder order = listSortOrder(filter);
  if (order.path != sortPath_) {
    sortPath_ = order.path;
    ++sortGeneration_;
  }

  // Indices stay valid while the visit goes on: records come in key order, so a row added for
  // a new record always lands after the rows already visited.
  std::vector<std::size_t> matches;
  missingTexts_ = 0;
  database.forEach(store, [&](const RecordView& record) {
    const std::size_t index = locate(record);
    Row& row = rows_[index];
    if (!row.texts)
      ++missingTexts_;
    if (conditions.area && row.area != conditions.area)
      return;
    if (row.deleted != conditions.trash)
      return;
    if (conditions.occurred && row.occurred != *conditions.occurred)
      return;
    if (!conditions.tags.empty() && !holdsAll(row.tags, conditions.tags))
      return;
    if (!row.item)
      row.item = std::make_shared<const DropListRow>(DropListRow::fromRecord(record));
    if (!conditions.search.empty()) {
      if (!row.texts) {
        row.texts = dropSearchText(record.text());
        --missingTexts_;
      }
      if (row.texts->title.find(conditions.search) == std::string::npos &&
          row.texts->body.find(conditions.search) == std::string::npos) {
        return;
      }
    }
    if (row.sortGeneration != sortGeneration_) {
      const FieldValue* value = record.field(order.path);
      row.sortValue = value != nullptr ? *value : FieldValue(nullptr);
      row.sortGeneration = sortGeneration_;
    }
    matches.push_back(index);
  });

  // The engine's order: stable over key order, descending by negating the comparison.
  std::stable_sort(matches.begin(), matches.end(), [&](std::size_t a, std::size_t b) {
    const int result = compareFieldValues(&rows_[a].sortValue, &rows_[b].sortValue);
    return order.ascending ? result < 0 : result > 0;
  });
  std::vector<std::shared_ptr<const DropListRow>> list;
  list.reserve(matches.size());
  for (const std::size_t index : matches)
    list.push_back(rows_[index].item);
  dropRemoved(database, store);
  return list;
}

std::vector<SearchTextWorker::Source> DropQueryCache::textsToMake(const Database& database,
                                                                  std::string_view store) {
  std::vector<SearchTextWorker::Source> sources;
  database.forEach(store, [&](const RecordView& record) {
    const Row& row = rows_[locate(record)];
    if (!row.texts)
      sources.push_back({.key = row.key, .revision = row.revision, .text = record.sharedText()});
  });
  missingTexts_ = sources.size();
  dropRemoved(database, store);
  return sources;
}

std::size_t DropQueryCache::installTexts(std::vector<SearchTextWorker::Result> results) {
  std::size_t kept = 0;
  for (SearchTextWorker::Result& result : results) {
    const auto it =
        std::lower_bound(rows_.begin(), rows_.end(), result.key,
                         [](const Row& row, const std::string& key) { return row.key < key; });
    if (it == rows_.end() || it->key != result.key || it->revision != result.revision || it->texts)
      continue;
    it->texts = std::move(result.texts);
    ++kept;
  }
  missingTexts_ -= std::min(kept, missingTexts_);
  return kept;
}

void DropQueryCache::dropRemoved(const Database& database, std::string_view store) {
  if (rows_.size() <= database.count(store))
    return;
  std::erase_if(rows_, [&](const Row& row) { return !database.contains(store, row.key); });
  next_ = 0;
}

}  // namespace zorv
