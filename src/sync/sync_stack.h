#pragma once

#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/doc_enums.h"
#include "sync/sync_cubit.h"

namespace zorv {

struct SyncQueueEntry {
  std::string id;
  DocType type = DocType::drop;

  bool operator==(const SyncQueueEntry&) const = default;
};

// The in-memory queue of documents waiting for sync; an id is queued at most once. Local changes
// go to the front, scans to the back. Every change publishes the new length.
class SyncStack {
 public:
  explicit SyncStack(SyncCubit& cubit) : cubit_(cubit) {}
  SyncStack(const SyncStack&) = delete;
  SyncStack& operator=(const SyncStack&) = delete;

  // Appends the entry unless the id is queued already.
  void push(std::string id, DocType type);
  // Moves the id to the front (or inserts it there).
  void top(std::string id, DocType type);
  bool has(std::string_view id) const;
  std::optional<SyncQueueEntry> get(std::string_view id) const;
  // Takes the first entry; none, and nothing published, when the queue is empty.
  std::optional<SyncQueueEntry> next();

  // The queue from front to back.
  std::vector<SyncQueueEntry> entries() const;
  std::size_t size() const { return entries_.size(); }

 private:
  void publish();

  SyncCubit& cubit_;
  // A list with an index by id, so moving one of many thousand queued ids is cheap.
  std::list<SyncQueueEntry> entries_;
  std::map<std::string, std::list<SyncQueueEntry>::iterator, std::less<>> positions_;
};

}  // namespace zorv
