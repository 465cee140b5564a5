/*
 * Keeps the queue order in a list and each id's list position in a map; the two agree again before
 * the new length is published.
 */
#include "sync/sync_stack.h"

namespace zorv {

// An id already queued keeps its place and its old type, and nothing is published.
void SyncStack::push(std::string id, DocType type) {
  if (has(id))
    return;
  entries_.push_back({id, type});
  positions_.emplace(std::move(id), std::prev(entries_.end()));
  publish();
}

void SyncStack::top(std::string id, DocType type) {
  const auto queued = positions_.find(id);
  if (queued != positions_.end()) {
    queued->second->type = type;
    // Splicing relinks the node without copying it, so the iterator held in positions_ stays
    // valid.
    entries_.splice(entries_.begin(), entries_, queued->second);
  } else {
    entries_.push_front({id, type});
    positions_.emplace(std::move(id), entries_.begin());
  }
  publish();
}

bool SyncStack::has(std::string_view id) const {
  return positions_.find(id) != positions_.end();
}

std::optional<SyncQueueEntry> SyncStack::get(std::string_view id) const {
  const auto queued = positions_.find(id);
  if (queued == positions_.end())
    return std::nullopt;
  return *queued->second;
}

std::optional<SyncQueueEntry> SyncStack::next() {
  if (entries_.empty())
    return std::nullopt;
  SyncQueueEntry first = std::move(entries_.front());
  // Erased before pop_front, which would leave the indexed iterator dangling.
  positions_.erase(positions_.find(first.id));
  entries_.pop_front();
  publish();
  return first;
}

std::vector<SyncQueueEntry> SyncStack::entries() const {
  return {entries_.begin(), entries_.end()};
}

void SyncStack::publish() {
  cubit_.setCount(static_cast<int>(entries_.size()));
}

}  // namespace zorv
