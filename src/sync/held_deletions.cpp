/*
 * Keeps a list of held deletions in memory and mirrors it in one settings value as a JSON array.
 * The constructor reads that value; hold and release change the list and then call save, which
 * writes the whole array and emits the new count. An id appears at most once.
 */
#include "sync/held_deletions.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "documents/json_text.h"
#include "runtime/logger.h"

namespace zorv {

HeldDeletions::HeldDeletions(SettingsBox& box) : Cubit(HeldDeletionsState{}), box_(box) {
  const auto saved = box_.get(kKey);
  if (!saved)
    return;
  try {
    const Json json = parseJsonText(*saved);
    for (const Json& item : json.is_array() ? json : Json::array()) {
      if (!item.is_object())
        continue;
      const auto type = docTypeFromName(item.value("type", ""));
      const auto id = item.value("id", "");
      // Items with an unknown type, an empty id or an id already read are dropped.
      if (type && !id.empty() && !has(id))
        entries_.push_back({id, *type});
    }
  } catch (const std::exception& e) {
    // Items read before the exception stay held.
    logWarning(std::string("the held sync deletions do not read: ") + e.what());
  }
  emit(HeldDeletionsState{static_cast<int>(entries_.size())});
}

bool HeldDeletions::has(const std::string& id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&id](const SyncQueueEntry& entry) { return entry.id == id; });
}

void HeldDeletions::hold(const std::vector<SyncQueueEntry>& entries) {
  for (const SyncQueueEntry& entry : entries) {
    if (!has(entry.id))
      entries_.push_back(entry);
  }
  save();
}

std::vector<SyncQueueEntry> HeldDeletions::release() {
  std::vector<SyncQueueEntry> released = std::move(entries_);
  // A moved-from vector has no promised content, so it is cleared before save writes it.
  entries_.clear();
  save();
  return released;
}

void HeldDeletions::save() {
  Json list = Json::array();
  for (const SyncQueueEntry& entry : entries_)
    list.push_back(Json{{"id", entry.id}, {"type", docTypeName(entry.type)}});
  box_.put(kKey, list.dump());
  emit(HeldDeletionsState{static_cast<int>(entries_.size())});
}

}  // namespace zorv
