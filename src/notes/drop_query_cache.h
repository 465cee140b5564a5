#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "notes/doc_filter.h"
#include "notes/doc_queries.h"
#include "notes/drop_list_row.h"
#include "notes/drop_search_text.h"
#include "notes/search_text_worker.h"
#include "storage/database.h"
#include "storage/finder.h"
#include "storage/record_view.h"

namespace zorv {

// Runs the drop list query (getDropDbFilter) over small rows kept per record revision: what the
// conditions read of the record's index, the value of the current sort field, the list row and
// the search texts. A search keystroke then touches one row per drop and parses nothing. List
// rows are read from the index when a drop is first listed. Search texts come from a worker
// (installTexts); a search that finds a drop without them makes them itself.
class DropQueryCache {
 public:
  // Rows a sort step puts in order at once.
  static constexpr std::size_t kSortRun = 2048;

  // The rows of the drops the query keeps, in its order. Throws what decoding a malformed
  // record throws.
  std::vector<std::shared_ptr<const DropListRow>> find(const Database& database,
                                                       std::string_view store,
                                                       const DocFilter& filter);
  // find spread over several calls, so that sorting a long list leaves the loop free between
  // them: startFind gathers the rows the query keeps, each sortStep sorts a share of them and
  // gives false once they are in order, and finishFind gives what find would give now. When a
  // record or the cache changed meanwhile, finishFind runs find instead.
  void startFind(const Database& database, std::string_view store, const DocFilter& filter);
  bool sortStep();
  std::vector<std::shared_ptr<const DropListRow>> finishFind(const Database& database,
                                                             std::string_view store,
                                                             const DocFilter& filter);

  // What find would give now, worked out from the last result when only the records under
  // `keys` changed since (removed ones too): each of them leaves its place and, when the query
  // keeps it, is put where the sort order wants it. Runs find when the filter differs from the
  // last one or too many records changed.
  std::vector<std::shared_ptr<const DropListRow>> update(const Database& database,
                                                         std::string_view store,
                                                         const DocFilter& filter,
                                                         const std::vector<std::string>& keys);

  // Reads what find with this filter reads of the records under `keys`, but the search texts
  // (the worker makes those), so that a find after it costs little: a long first query is
  // spread over several turns of the loop. What changes meanwhile find reads again.
  void readAhead(const Database& database, std::string_view store, const DocFilter& filter,
                 std::span<const std::string> keys);
  // Records of the store no query has read yet.
  std::size_t unread(const Database& database, std::string_view store) const;

  // The records whose search texts are still to be made, as snapshots a worker may read.
  std::vector<SearchTextWorker::Source> textsToMake(const Database& database,
                                                    std::string_view store);
  // Keeps the texts of the records still at the revision they were made from; the others are
  // stale and dropped. Gives how many were kept.
  std::size_t installTexts(std::vector<SearchTextWorker::Result> results);
  // Records without search texts at the last query.
  std::size_t missingTexts() const { return missingTexts_; }

  std::size_t size() const { return rows_.size(); }

 private:
  struct Row {
    std::string key;
    std::uintptr_t keyAddress = 0;  // where the store keeps the key: the in-order fast path
    std::uint64_t revision = 0;
    // The indexed values, with the meaning the engine gives them.
    std::optional<std::string> area{};  // when "area" is a text
    bool deleted = false;               // "deletedAt" is neither missing nor null
    bool occurred = false;              // the same for "occurredOn"
    std::optional<std::vector<std::string>> tags{};
    // The value of the sort field when `sortGeneration` is current.
    std::uint64_t sortGeneration = 0;
    FieldValue sortValue{};
    std::shared_ptr<const DropListRow> item{};
    std::optional<DropSearchText> texts{};
  };

  // Above this many changed records a full query is about as quick.
  static constexpr std::size_t kMaxUpdates = 64;
  // Rows a step merges: about the comparisons of sorting one run.
  static constexpr std::size_t kMergeWork = 16 * 2048;

  // The conditions and the order of the last query, whose result `listed_` holds.
  struct Query {
    ListConditions conditions;
    SortOrder order;
  };

  // A find spread over sortStep calls: the gathered rows in key order, and the same rows being
  // sorted: runs of kSortRun rows first, then merged pairwise into runs twice as long.
  struct PendingFind {
    Query query;
    std::uint64_t changes = 0;  // `changes_` when gathered
    std::vector<std::size_t> gathered{};
    std::vector<std::size_t> order{};
    std::vector<std::size_t> merged{};  // the merge pass under way writes here
    std::size_t run = 0;                // sorted runs have this length
    std::size_t next = 0;               // where the next run to sort or merge starts
  };

  Query makeQuery(const DocFilter& filter);
  // Visits every record: the rows the query keeps, in key order.
  std::vector<std::size_t> gather(const Database& database, std::string_view store,
                                  const Query& query);
  std::size_t locate(const RecordView& record);
  // Whether the query keeps the row; reads and keeps its list row, search texts and sort value.
  bool admits(Row& row, const RecordView& record, const ListConditions& conditions,
              const SortOrder& order);
  // Whether row a comes before row b in the list's order.
  bool before(std::size_t a, std::size_t b, bool ascending) const;
  void eraseRow(std::size_t index);
  void dropRemoved(const Database& database, std::string_view store);
  std::vector<std::shared_ptr<const DropListRow>> listedRows() const;

  std::vector<Row> rows_;  // in key order, as the store visits its records
  std::optional<Query> query_;
  std::vector<std::size_t> listed_;  // the rows the last query kept, in its order
  std::size_t next_ = 0;             // the row the next record in key order is expected at
  std::string sortPath_;
  std::uint64_t sortGeneration_ = 0;
  std::size_t missingTexts_ = 0;
  // Counts what moves rows or changes what they sort by, which a pending find's indices and
  // order do not follow.
  std::uint64_t changes_ = 0;
  std::optional<PendingFind> pending_;
};

}  // namespace zorv
