#include "sync/sync_stack.h"

#include <algorithm>

namespace zorv {

void SyncStack::push(std::string id, DocType type) {
  if (has(id))
    return;
  entries_.push_back({std::move(id), type});
  publish();
}

void SyncStack::top(std::string id, DocType type) {
  std::erase_if(entries_, [&id](const SyncQueueEntry& entry) { return entry.id == id; });
  entries_.insert(entries_.begin(), {std::move(id), type});
  publish();
}

bool SyncStack::has(std::string_view id) const {
  return get(id).has_value();
}

std::optional<SyncQueueEntry> SyncStack::get(std::string_view id) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const SyncQueueEntry& entry) { return entry.id == id; });
  if (it == entries_.end())
    return std::nullopt;
  return *it;
}

std::optional<SyncQueueEntry> SyncStack::next() {
  if (entries_.empty())
    return std::nullopt;
  SyncQueueEntry first = std::move(entries_.front());
  entries_.erase(entries_.begin());
  publish();
  return first;
}

void SyncStack::publish() {
  cubit_.setCount(static_cast<int>(entries_.size()));
}

}  // namespace zorv
