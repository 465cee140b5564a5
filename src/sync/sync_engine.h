#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crypto/zorv_crypt.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "runtime/cubit.h"
#include "runtime/task.h"
#include "storage/deleted_store.h"
#include "storage/store.h"
#include "sync/auth_current_cubit.h"
#include "sync/doc_store.h"
#include "sync/held_deletions.h"
#include "sync/sync_doc.h"
#include "sync/sync_stack.h"
#include "sync/zorv_dir.h"
#include "sync/zorv_disk_doc.h"

namespace zorv {

// What one sync step did. Every outcome but `failed` and `busy` finishes the step; those two
// mean "try again later".
enum class SyncOutcome { uploaded, downloaded, deleted, equal, skipped, failed, busy };

inline bool isDone(SyncOutcome outcome) {
  return outcome != SyncOutcome::failed && outcome != SyncOutcome::busy;
}

// Steps of one headless run by outcome; `remaining` is what the queue still holds at the end.
struct SyncRunCounts {
  int uploaded = 0;
  int downloaded = 0;
  int deleted = 0;
  int equal = 0;
  int failed = 0;
  int remaining = 0;

  void add(SyncOutcome outcome);
  // Adds the step counts of another run (not `remaining`).
  SyncRunCounts& operator+=(const SyncRunCounts& other);
  // {"uploaded":n,"downloaded":n,"deleted":n,"equal":n,"failed":n,"remaining":n}
  Json toJson() const;

  bool operator==(const SyncRunCounts&) const = default;
};

struct SyncRunOptions {
  std::optional<std::chrono::milliseconds> timeLimit{};
  bool allowMassDelete = false;
};

struct SyncRunResult {
  bool ready = false;  // the current account had a disk client and a cipher
  SyncRunCounts counts{};
  int heldDeletions = 0;  // remote deletions waiting for consent after the run
};

// Files per folder ("-drops", ...) and in all.
struct DriveFileCounts {
  std::map<std::string, int> counts{};
  int total = 0;
};

struct SyncEngineState {
  bool isSyncing = false;  // an account pass runs

  bool operator==(const SyncEngineState&) const = default;
};

// Keeps the drops and flows of the device and their encrypted copies on the current account's
// disk in step, one document at a time, through the queue.
class SyncEngine : public Cubit<SyncEngineState> {
 public:
  // A remote deletion pass that would delete more than half of the live drops and flows, and
  // more than this many, is held for the user's consent.
  static constexpr std::size_t kMassDeletionFloor = 10;
  static constexpr int kPageSize = 100;
  // Documents a drain works on at once.
  static constexpr std::size_t kDrainLanes = 4;
  static constexpr int kFullPageSize = 1000;

  struct Parts {
    Store<DropDoc>& drops;
    Store<FlowDoc>& flows;
    Store<SyncDoc>& syncs;
    DeletedStore& deleted;
    SyncStack& stack;
    AuthCurrentCubit& auth;
    HeldDeletions& held;
  };

  explicit SyncEngine(Parts parts);

  // The remote envelope of a local record; none when encryption fails.
  static Task<std::optional<ZorvDiskDoc>> encryptDoc(Json doc, const ZorvCrypt& crypt,
                                                     DocType type);
  std::optional<DocStore> getStoreByType(DocType type);

  // One step for one queue entry. Two steps never run on one id at the same time: a step that
  // meets its id busy gives `busy` at once.
  Task<SyncOutcome> syncDocData(SyncQueueEntry entry);
  // Queues the changed files of the drop or flow folder, newest first, reading older pages only
  // while a page holds no unchanged file. A listing error ends the scan quietly.
  Task<void> syncDocList(ZorvDir dir, int offset = 0);
  // Queues the remote deletions not in the deletion log yet, or holds them all when they would
  // empty much of the device. When the disk could not be set up, sets it up again instead.
  Task<void> syncDeletedList();
  // Lets held deletions through once: they enter the deletion log and the queue front.
  Task<void> allowHeldDeletions();

  // The pass that runs on every new account state: both listings, then every local document
  // and every deletion not yet synced for the account is queued, and the queue drained. Does
  // nothing while a pass runs or without an account.
  Task<SyncRunCounts> accountPass();
  // The timer's ordinary tick: one entry from the queue, put back at the end when it failed.
  Task<void> queueStep();

  Task<void> syncClearCache();
  Task<void> syncFillStack();
  Task<void> syncReset();
  Task<void> clearGoogleDriveStorage();
  Task<DriveFileCounts> countGoogleDriveFiles();

  // Everything once, to the end (the command line's sync): remote deletions, the account pass,
  // then the queue until it is empty or holds only entries that failed in this run, or the time
  // limit passed. Waits for the account's set-up first and tries a failed one once more; not
  // ready when there is still no usable disk or cipher.
  Task<SyncRunResult> runOnce(SyncRunOptions options = {});

  bool isSyncing() const { return state().isSyncing; }
  // Ids whose step runs now.
  const std::set<std::string, std::less<>>& inFlight() const { return inFlight_; }

 private:
  Task<SyncOutcome> runStep(SyncQueueEntry entry, const AuthCurrentState& account);
  Task<SyncOutcome> deleteEverywhere(const SyncQueueEntry& entry, const AuthCurrentState& account,
                                     DocStore& store);
  Task<SyncOutcome> download(const SyncQueueEntry& entry, const AuthCurrentState& account,
                             DocStore& store, const ZorvDiskDoc& remote);
  Task<SyncOutcome> upload(const SyncQueueEntry& entry, const AuthCurrentState& account, Json local,
                           std::string updatedAt);
  Task<SyncOutcome> recordEqual(const SyncQueueEntry& entry, const AuthCurrentState& account,
                                std::string updatedAt);
  // Notes that the document and its file on the account's disk are in step.
  Task<void> recordSynced(const SyncQueueEntry& entry, const AuthCurrentState& account,
                          std::string modified, std::string updatedAt,
                          std::optional<std::string> deletedAt = {});
  Task<SyncRunCounts> pass(std::set<std::string>& failed,
                           std::optional<std::chrono::steady_clock::time_point> deadline);
  Task<void> queueChangedLocal(DocStore& store, const std::string& accountId);
  // Whether a page of the folder was listed: the disk answers.
  Task<bool> scanDocList(ZorvDir dir, int offset = 0);
  Task<void> queueUnsyncedDeletions(const AuthCurrentState& account, bool foldersListed);
  Task<std::vector<std::string>> remoteDocIds(ZorvDir dir);
  Task<SyncRunCounts> drain(std::set<std::string>& failed,
                            std::optional<std::chrono::steady_clock::time_point> deadline,
                            const char* source);
  Task<SyncRunCounts> drainLane(std::set<std::string>& failed, std::vector<SyncQueueEntry>& putBack,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                const char* source);
  bool wouldEmptyDevice(const std::vector<SyncQueueEntry>& deletions) const;
  void setSyncing(bool syncing);

  Parts parts_;
  std::set<std::string, std::less<>> inFlight_;
};

}  // namespace zorv
