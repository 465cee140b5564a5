/*
 * Answers drop list queries from rows_, a key-ordered vector holding one row per record, where a
 * record is read again only when its revision or key address changes. A full query visits the
 * store through gather, which finds or refills each row with locate and tests it with admits, then
 * sorts the kept indices with before. find does this in one go, startFind, sortStep and finishFind
 * spread it out, and update patches the last result in listed_. Since results are indices into
 * rows_, whatever inserts or erases a row must also shift listed_ and count in changes_, which
 * makes a pending find give up its order.
 */
#include "notes/drop_query_cache.h"

#include <algorithm>
#include <utility>

#include "notes/doc_queries.h"
#include "storage/finder.h"

namespace zorv {
namespace {

// A field the index lacks and one stored as null count alike, so a drop with a null deletedAt is
// outside the trash.
bool isNullField(const FieldValue* value) {
  return value == nullptr || std::holds_alternative<std::nullptr_t>(*value);
}

// The number is only compared, never turned back into a pointer, so a row may hold the address of
// a key that is gone. Another key may later sit at that address, which is why locate compares the
// revision as well.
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
  // Reached for a new or changed record and when the visit does not continue at next_. The search
  // needs rows_ sorted by key, and inserting at its result keeps it so.
  const auto it =
      std::lower_bound(rows_.begin(), rows_.end(), record.key(),
                       [](const Row& row, const std::string& key) { return row.key < key; });
  const auto index = static_cast<std::size_t>(it - rows_.begin());
  if (it == rows_.end() || it->key != record.key()) {
    rows_.insert(it, Row{.key = record.key()});
    ++changes_;
    // Inserting at 3 turns listed indices 3, 4 and 7 into 4, 5 and 8, while 2 stays.
    for (std::size_t& listed : listed_) {
      if (listed >= index)
        ++listed;
    }
  }
  Row& row = rows_[index];
  // A row just inserted has address 0 and always gets filled here. Assigning a whole new Row also
  // discards the list row, search texts and sort value of the old revision, so none of them can
  // outlive the record they came from.
  if (row.revision != record.revision() || row.keyAddress != addressOf(record.key())) {
    ++changes_;
    row = Row{.key = record.key(),
              .keyAddress = addressOf(record.key()),
              .revision = record.revision(),
              .area = std::nullopt,
              .deleted = !isNullField(record.field("deletedAt")),
              .occurred = !isNullField(record.field("occurredOn")),
              .tags = textList(record, "tags")};
    // An area that is not a text leaves nullopt, which no condition on an area matches.
    if (const FieldValue* area = record.field("area")) {
      if (const auto* text = std::get_if<std::string>(area))
        row.area = *text;
    }
  }
  next_ = index + 1;
  return index;
}

// The tests on indexed values come first, so a drop they refuse is never decoded or searched. Past
// them the list row is made even if the search then refuses the drop, so the next keystroke finds
// it ready. A true result promises that item and sortValue are set, which listedRows and before
// rely on.
bool DropQueryCache::admits(Row& row, const RecordView& record, const ListConditions& conditions,
                            const SortOrder& order) {
  if (conditions.area && row.area != conditions.area)
    return false;
  if (row.deleted != conditions.trash)
    return false;
  if (conditions.occurred && row.occurred != *conditions.occurred)
    return false;
  if (!conditions.tags.empty() && !holdsAll(row.tags, conditions.tags))
    return false;
  if (!row.item)
    row.item = std::make_shared<const DropListRow>(DropListRow::fromRecord(record));
  if (!conditions.search.empty()) {
    if (!row.texts) {
      row.texts = dropSearchText(record.text());
      // The caller has already counted this row as missing its texts, so making them here takes it
      // off the count again.
      --missingTexts_;
    }
    if (row.texts->title.find(conditions.search) == std::string::npos &&
        row.texts->body.find(conditions.search) == std::string::npos) {
      return false;
    }
  }
  // Only rows that pass get their sort value read, so a refused row may hold one from an earlier
  // sort field; the generation tells them apart.
  if (row.sortGeneration != sortGeneration_) {
    const FieldValue* value = record.field(order.path);
    row.sortValue = value != nullptr ? *value : FieldValue(nullptr);
    row.sortGeneration = sortGeneration_;
  }
  return true;
}

bool DropQueryCache::before(std::size_t a, std::size_t b, bool ascending) const {
  // The engine's order: stable over key order, descending by negating the comparison.
  const int result = compareFieldValues(&rows_[a].sortValue, &rows_[b].sortValue);
  if (result != 0)
    return ascending ? result < 0 : result > 0;
  // Equal values fall back to key order in both directions: rows 3 and 7 with the same value list
  // 3 first, ascending or descending. No two distinct rows tie, so the unstable std::sort gives
  // one fixed order.
  return a < b;
}

DropQueryCache::Query DropQueryCache::makeQuery(const DocFilter& filter) {
  Query query{.conditions = listConditions(filter), .order = listSortOrder(filter)};
  // A new sort field makes every kept sortValue stale at once by raising the generation, without
  // touching the rows. Turning the direction around leaves the values valid, so it is not compared
  // here.
  if (query.order.path != sortPath_) {
    sortPath_ = query.order.path;
    ++sortGeneration_;
    ++changes_;
  }
  return query;
}

std::vector<std::size_t> DropQueryCache::gather(const Database& database, std::string_view store,
                                                const Query& query) {
  // Indices stay valid while the visit goes on: records come in key order, so a row added for
  // a new record always lands after the rows already visited.
  std::vector<std::size_t> kept;
  missingTexts_ = 0;
  database.forEach(store, [&](const RecordView& record) {
    const std::size_t index = locate(record);
    // The reference holds only until the next locate, which may insert into rows_ and move them;
    // what is kept beyond this record is the index.
    Row& row = rows_[index];
    if (!row.texts)
      ++missingTexts_;
    if (admits(row, record, query.conditions, query.order))
      kept.push_back(index);
  });
  return kept;
}

std::vector<std::shared_ptr<const DropListRow>> DropQueryCache::find(const Database& database,
                                                                     std::string_view store,
                                                                     const DocFilter& filter) {
  // A query that throws leaves no result to update.
  query_.reset();
  pending_.reset();
  Query query = makeQuery(filter);
  listed_.clear();  // nothing to shift while the visit adds rows
  listed_ = gather(database, store, query);
  std::sort(listed_.begin(), listed_.end(),
            [&](std::size_t a, std::size_t b) { return before(a, b, query.order.ascending); });
  // Runs after the sort because it renumbers listed_ along with the rows it closes up.
  dropRemoved(database, store);
  query_ = std::move(query);
  return listedRows();
}

void DropQueryCache::startFind(const Database& database, std::string_view store,
                               const DocFilter& filter) {
  pending_.reset();
  PendingFind pending{.query = makeQuery(filter)};
  pending.gathered = gather(database, store, pending.query);
  pending.order = pending.gathered;
  // After the visit, which may have added rows.
  pending.changes = changes_;
  pending_ = std::move(pending);
}

// Works in two phases. While run is 0, each call sorts one stretch of kSortRun rows; after that,
// calls merge neighbouring runs and double run with each full pass. With 5000 rows, three calls
// sort 0-2048, 2048-4096 and 4096-5000, the fourth merges them into runs of 4096 and 904, and the
// fifth merges those, sets run to 8192 and gives false. An empty list gives false on the first
// call.
bool DropQueryCache::sortStep() {
  if (!pending_)
    return false;
  PendingFind& pending = *pending_;
  if (pending.changes != changes_) {
    // The indices may point elsewhere now: finishFind queries afresh.
    pending_.reset();
    return false;
  }
  std::vector<std::size_t>& order = pending.order;
  const std::size_t size = order.size();
  const auto less = [this, ascending = pending.query.order.ascending](
                        std::size_t a, std::size_t b) { return before(a, b, ascending); };
  const auto at = [](std::vector<std::size_t>& rows, std::size_t index) {
    return rows.begin() + static_cast<std::ptrdiff_t>(index);
  };
  if (pending.run == 0) {
    const std::size_t end = std::min(size, pending.next + kSortRun);
    std::sort(at(order, pending.next), at(order, end), less);
    pending.next = end;
    if (end == size) {
      pending.run = kSortRun;
      pending.next = 0;
    }
    return pending.run < size;
  }
  if (pending.run >= size)
    return false;
  pending.merged.resize(size);
  // The limit is checked between pairs, not inside one, so a pair of long runs is merged whole
  // even when it exceeds kMergeWork.
  const std::size_t stop = pending.next + kMergeWork;
  while (pending.next < size && pending.next < stop) {
    // Both bounds are clamped to size, so a last run without a partner merges with an empty range
    // and is simply copied to merged.
    const std::size_t middle = std::min(size, pending.next + pending.run);
    const std::size_t end = std::min(size, middle + pending.run);
    std::merge(at(order, pending.next), at(order, middle), at(order, middle), at(order, end),
               at(pending.merged, pending.next), less);
    pending.next = end;
  }
  // Only a finished pass swaps the buffers; until then order still holds the complete input of the
  // pass.
  if (pending.next == size) {
    std::swap(order, pending.merged);
    pending.run *= 2;
    pending.next = 0;
  }
  return pending.run < size;
}

std::vector<std::shared_ptr<const DropListRow>> DropQueryCache::finishFind(
    const Database& database, std::string_view store, const DocFilter& filter) {
  if (!pending_)
    return find(database, store, filter);
  PendingFind pending = std::move(*pending_);
  pending_.reset();
  const Query query = makeQuery(filter);
  // run stays 0 until the first phase is over, so an order only partly sorted is not taken, and
  // finishFind may be called before sortStep has given false.
  const bool sorted = pending.run != 0 && pending.run >= pending.order.size();
  if (!sorted || pending.changes != changes_ || query.conditions != pending.query.conditions ||
      query.order.path != pending.query.order.path ||
      query.order.ascending != pending.query.order.ascending)
    return find(database, store, filter);
  // The visit is quick with every row read: it tells whether any record changed meanwhile.
  query_.reset();
  // Comparing the gathered rows catches drops that entered or left the result, and changes_
  // catches a drop that stayed but was read again and may sort elsewhere. changes_ must be read
  // after gather, which is what raises it.
  if (gather(database, store, pending.query) != pending.gathered || pending.changes != changes_)
    return find(database, store, filter);
  listed_ = std::move(pending.order);
  dropRemoved(database, store);
  query_ = std::move(pending.query);
  return listedRows();
}

void DropQueryCache::readAhead(const Database& database, std::string_view store,
                               const DocFilter& filter, std::span<const std::string> keys) {
  ListConditions conditions = listConditions(filter);
  // Without a search text admits never makes search texts, and drops the search would refuse are
  // read too.
  conditions.search.clear();
  const SortOrder order = listSortOrder(filter);
  if (order.path != sortPath_) {
    sortPath_ = order.path;
    ++sortGeneration_;
    ++changes_;
  }
  for (const std::string& key : keys) {
    if (const std::optional<RecordView> record = database.view(store, key)) {
      Row& row = rows_[locate(*record)];
      // The answer does not matter here; the call is made for the list row and sort value it
      // leaves in the row.
      static_cast<void>(admits(row, *record, conditions, order));
    }
  }
  // The keys may end anywhere in the store, while the next full visit starts at the first row.
  next_ = 0;
}

std::size_t DropQueryCache::unread(const Database& database, std::string_view store) const {
  const std::size_t count = database.count(store);
  // Rows of removed records may still be there, so rows_ can outnumber the store; 3 records and 5
  // rows give 0 instead of an unsigned wraparound.
  return count > rows_.size() ? count - rows_.size() : 0;
}

std::vector<std::shared_ptr<const DropListRow>> DropQueryCache::update(
    const Database& database, std::string_view store, const DocFilter& filter,
    const std::vector<std::string>& keys) {
  const ListConditions conditions = listConditions(filter);
  const SortOrder order = listSortOrder(filter);
  if (!query_ || query_->conditions != conditions || query_->order.path != order.path ||
      query_->order.ascending != order.ascending || keys.size() > kMaxUpdates)
    return find(database, store, filter);

  // A record that throws leaves no result to update: the next update queries again.
  Query query = std::move(*query_);
  query_.reset();
  for (const std::string& key : keys) {
    const auto it =
        std::lower_bound(rows_.begin(), rows_.end(), key,
                         [](const Row& row, const std::string& key) { return row.key < key; });
    const auto known = static_cast<std::size_t>(it - rows_.begin());
    const bool found = it != rows_.end() && it->key == key;
    const bool hadTexts = found && it->texts;
    // The row leaves listed_ before locate refills it: the binary search below needs the remaining
    // rows sorted by their current values, and the index must not end up listed twice.
    if (found)
      std::erase(listed_, known);
    const std::optional<RecordView> record = database.view(store, key);
    if (!record) {
      if (found)
        eraseRow(known);
      continue;
    }
    const std::size_t index = locate(*record);
    Row& row = rows_[index];
    // A row that had no texts before is already in the count. Only a new row, or one whose texts
    // locate just discarded, adds to it.
    if (!row.texts && (hadTexts || !found))
      ++missingTexts_;
    if (!admits(row, *record, query.conditions, query.order))
      continue;
    listed_.insert(std::lower_bound(listed_.begin(), listed_.end(), index,
                                    [&](std::size_t a, std::size_t b) {
                                      return before(a, b, query.order.ascending);
                                    }),
                   index);
  }
  next_ = 0;
  query_ = std::move(query);
  return listedRows();
}

std::vector<std::shared_ptr<const DropListRow>> DropQueryCache::listedRows() const {
  std::vector<std::shared_ptr<const DropListRow>> list;
  list.reserve(listed_.size());
  // The pointers are shared, and a changed record gets a new list row instead of an edited one, so
  // lists given out earlier keep their contents.
  for (const std::size_t index : listed_)
    list.push_back(rows_[index].item);
  return list;
}

// The caller must have taken index out of listed_ first, or that entry would then mean the
// following row.
void DropQueryCache::eraseRow(std::size_t index) {
  if (!rows_[index].texts)
    missingTexts_ -= std::min<std::size_t>(1, missingTexts_);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  ++changes_;
  for (std::size_t& listed : listed_) {
    if (listed > index)
      --listed;
  }
}

// locate brings each row up to date first, so the revision sent along belongs to the text snapshot
// and installTexts can tell whether the result still fits.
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
  // Results come in key order, like the rows: the row after the last one is usually the next.
  auto it = rows_.begin();
  for (SearchTextWorker::Result& result : results) {
    if (it == rows_.end() || it->key != result.key) {
      it = std::lower_bound(rows_.begin(), rows_.end(), result.key,
                            [](const Row& row, const std::string& key) { return row.key < key; });
    }
    if (it == rows_.end() || it->key != result.key)
      continue;
    Row& row = *it++;
    // Skips a result when the record was read at another revision meanwhile, or when a search has
    // already made the texts itself.
    if (row.revision != result.revision || row.texts)
      continue;
    row.texts = std::move(result.texts);
    ++kept;
  }
  missingTexts_ -= std::min(kept, missingTexts_);
  return kept;
}

// Comparing the sizes is enough after a full visit, when every record has a row and any surplus is
// rows of removed records. With row 1 of five gone, moved is 0, kGone, 1, 2, 3, and a listed_ of
// 4, 1, 2 becomes 3, 1.
void DropQueryCache::dropRemoved(const Database& database, std::string_view store) {
  if (rows_.size() <= database.count(store))
    return;
  // The listed rows keep pointing at their rows.
  constexpr std::size_t kGone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> moved(rows_.size(), kGone);
  std::size_t kept = 0;
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    if (!database.contains(store, rows_[index].key))
      continue;
    moved[index] = kept;
    if (kept != index)
      rows_[kept] = std::move(rows_[index]);
    ++kept;
  }
  rows_.resize(kept);
  ++changes_;
  std::erase_if(listed_, [&](std::size_t index) { return moved[index] == kGone; });
  for (std::size_t& index : listed_)
    index = moved[index];
  next_ = 0;
}

}  // namespace zorv
