#pragma once

#include <string>
#include <vector>

#include "runtime/cubit.h"
#include "storage/settings_box.h"
#include "sync/sync_stack.h"

namespace zorv {

struct HeldDeletionsState {
  int count = 0;  // remote deletions waiting for the user's consent

  bool operator==(const HeldDeletionsState&) const = default;
};

// Remote deletions that sync refused to carry out because they would empty much of the device.
// Kept in the encrypted settings box, so they stay held after a restart until allowed.
class HeldDeletions : public Cubit<HeldDeletionsState> {
 public:
  static constexpr const char* kKey = "sync_held_deletions";

  // Loads what an earlier run held; an unreadable value holds nothing.
  explicit HeldDeletions(SettingsBox& box);

  const std::vector<SyncQueueEntry>& entries() const { return entries_; }
  bool has(const std::string& id) const;
  // Adds the entries not held yet and saves.
  void hold(const std::vector<SyncQueueEntry>& entries);
  // Gives every held entry and forgets them.
  std::vector<SyncQueueEntry> release();

 private:
  void save();

  SettingsBox& box_;
  std::vector<SyncQueueEntry> entries_;
};

}  // namespace zorv
