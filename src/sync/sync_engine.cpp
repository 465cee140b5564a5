/*
 * Brings the documents of this device and of the account's remote disk into step, one queued id at
 * a time. A pass fills the queue from the remote folders, the local indexes and the deletion log,
 * then several lanes drain it through syncDocData, where runStep chooses to delete, upload,
 * download or just record. Each successful step writes a sync record, and later scans compare
 * against it to tell what changed. Remote deletions come in separately through syncDeletedList,
 * which must run before a pass, as runOnce does. The queue, the held deletions and the in-flight
 * set are shared by all these paths.
 */
#include "sync/sync_engine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "documents/date_helpers.h"
#include "documents/json_text.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/when_all.h"
#include "sync/disk_answer_error.h"
#include "sync/http_message.h"

namespace zorv {
namespace {

// Audio is left out because getStoreByType has no store for it; code that walks this list
// dereferences the store without a check.
constexpr std::array<DocType, 2> kSyncedTypes = {DocType::drop, DocType::flow};
constexpr std::array<ZorvDir, 5> kDriveClearOrder = {ZorvDir::drops, ZorvDir::flows, ZorvDir::audio,
                                                     ZorvDir::deleted, ZorvDir::apps};

// The outcomes a run counts, in the order the counts are written; skipped and busy steps are
// not counted.
struct StepCounter {
  SyncOutcome outcome;
  const char* name;
  // One table drives add, += and toJson, so a new counted outcome needs a single row here. The
  // remaining field is outside it: += leaves it alone and runOnce sets it at the end.
  int SyncRunCounts::*count;
};
constexpr std::array<StepCounter, 5> kStepCounters = {{
    {SyncOutcome::uploaded, "uploaded", &SyncRunCounts::uploaded},
    {SyncOutcome::downloaded, "downloaded", &SyncRunCounts::downloaded},
    {SyncOutcome::deleted, "deleted", &SyncRunCounts::deleted},
    {SyncOutcome::equal, "equal", &SyncRunCounts::equal},
    {SyncOutcome::failed, "failed", &SyncRunCounts::failed},
}};

// A remote id shown in a log line: ids are short, but a hostile disk's need not be.
std::string shown(const std::string& id) {
  return id.size() <= 64 ? id : id.substr(0, 64) + "…";
}

// A missing or non-text member reads as empty instead of throwing, so an odd record reaches the
// date comparison rather than ending the run.
std::string textMember(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Clears a flag however the coroutine holding it ends.
template <typename F>
struct AtExit {
  F action;
  ~AtExit() { action(); }
};
// Lets a declaration deduce F from a lambda, whose type cannot be written out.
template <typename F>
AtExit(F) -> AtExit<F>;

// Whether the disk's folders were set up; a set-up that failed leaves them unusable.
bool diskUsable(const AuthCurrentState& account) {
  // The deleted folder counts too, since syncDeletedList reads it; the audio and apps folders are
  // not looked at.
  return account.disk && account.disk->isAvailable(ZorvDir::drops) &&
         account.disk->isAvailable(ZorvDir::flows) && account.disk->isAvailable(ZorvDir::deleted);
}

// One page of a folder; none when the disk gives none or the request fails (logged).
Task<std::optional<ZorvdiskInfo>> listPage(std::shared_ptr<ZorvdiskAbstract> disk, ZorvDir dir,
                                           int limit, int offset) {
  // Only these two kinds of error become an empty result; others pass on to the caller. The disk
  // is taken by shared pointer, so an account switch during the request does not destroy it.
  try {
    Task<std::optional<ZorvdiskInfo>> listing = disk->list(dir, limit, offset);
    co_return co_await listing;
  } catch (const HttpError& e) {
    logWarning(std::string("sync: listing failed: ") + e.what());
  } catch (const DiskAnswerError& e) {
    logWarning(std::string("sync: listing failed: ") + e.what());
  }
  co_return std::nullopt;
}

}  // namespace

void SyncRunCounts::add(SyncOutcome outcome) {
  for (const StepCounter& counter : kStepCounters) {
    if (counter.outcome == outcome)
      ++(this->*counter.count);
  }
}

SyncRunCounts& SyncRunCounts::operator+=(const SyncRunCounts& other) {
  for (const StepCounter& counter : kStepCounters)
    this->*counter.count += other.*counter.count;
  return *this;
}

Json SyncRunCounts::toJson() const {
  Json json = Json::object();
  for (const StepCounter& counter : kStepCounters)
    json[counter.name] = this->*counter.count;
  json["remaining"] = remaining;
  return json;
}

SyncEngine::SyncEngine(Parts parts) : Cubit(SyncEngineState{}), parts_(parts) {}

void SyncEngine::setSyncing(bool syncing) {
  // A pass clears the flag from a destructor, possibly after the cubit was closed; nothing is
  // emitted then.
  if (!isClosed())
    emit(SyncEngineState{syncing});
}

// The id, type and update time are copied outside the encrypted text, so runStep can compare times
// and download can check the type before decrypting anything. Failure to serialise and failure to
// encrypt both give none.
Task<std::optional<ZorvDiskDoc>> SyncEngine::encryptDoc(Json doc, const ZorvCrypt& crypt,
                                                        DocType type) {
  std::string text;
  try {
    text = doc.dump();
  } catch (const Json::exception&) {
    co_return std::nullopt;  // text that is not UTF-8 cannot travel
  }
  Task<std::optional<std::string>> encrypting = crypt.encryptAesString(std::move(text));
  std::optional<std::string> data = co_await encrypting;
  if (!data)
    co_return std::nullopt;
  co_return ZorvDiskDoc{.id = textMember(doc, "id"),
                        .data = std::move(*data),
                        .type = std::string(docTypeName(type)),
                        .updatedAt = textMember(doc, "updatedAt")};
}

std::optional<DocStore> SyncEngine::getStoreByType(DocType type) {
  switch (type) {
    case DocType::drop:
      return DocStore(parts_.drops);
    case DocType::flow:
      return DocStore(parts_.flows);
    case DocType::audio:
      break;
  }
  return std::nullopt;
}

Task<SyncOutcome> SyncEngine::syncDocData(SyncQueueEntry entry) {
  // Another step has this id under way. The caller keeps the entry and nothing is read or written
  // here.
  if (inFlight_.contains(entry.id))
    co_return SyncOutcome::busy;
  const std::optional<ZorvDir> dir = zorvDirFromType(docTypeName(entry.type));
  if (!dir) {
    logWarning("empty zorvDir");
    co_return SyncOutcome::failed;
  }
  // The account as the step starts; a switch meanwhile does not mix two accounts in one step.
  const AuthCurrentState account = parts_.auth.state();
  // The steps dereference the account's disk, crypt and auth without checks of their own and rely
  // on this gate.
  if (!account.canSync()) {
    logWarning("empty disk or crypt or diskId");
    co_return SyncOutcome::failed;
  }
  // Nothing is awaited between the check at the top and this insert, so a second step for the same
  // id cannot slip in between.
  inFlight_.insert(entry.id);
  // The guard holds its own copy of the id. An id left in the set would answer busy to every later
  // step for that document.
  AtExit release{[this, id = entry.id] { inFlight_.erase(id); }};
  try {
    Task<SyncOutcome> step = runStep(entry, account);
    co_return co_await step;
  } catch (const HttpError& e) {
    logWarning("❌ Sync step failed for " + shown(entry.id) + ": " + e.what());
  } catch (const DiskAnswerError& e) {
    logWarning("❌ Sync step failed for " + shown(entry.id) + ": " + e.what());
  }
  co_return SyncOutcome::failed;
}

// The order decides the outcome: the deletion log first, then the remote copy, then the local one,
// and only with both copies present their times. Sync records are not consulted, so clearing them
// does not change which copy wins.
Task<SyncOutcome> SyncEngine::runStep(SyncQueueEntry entry, const AuthCurrentState& account) {
  std::optional<DocStore> store = getStoreByType(entry.type);
  if (!store)
    co_return SyncOutcome::failed;
  const ZorvDir dir = *zorvDirFromType(docTypeName(entry.type));

  Task<std::optional<DeletedDoc>> loggedDeletion = parts_.deleted.get(entry.id);
  const std::optional<DeletedDoc> deletion = co_await loggedDeletion;
  // A logged deletion wins over both copies; neither update time is looked at, so a later edit
  // does not bring the document back.
  if (deletion) {
    Task<SyncOutcome> deleting = deleteEverywhere(entry, account, *store);
    co_return co_await deleting;
  }

  // The answer keeps a failed read apart from a file that is not there. Only the latter may lead
  // to an upload.
  Task<ZorvdiskRead> reading = account.disk->fetch(dir, entry.id);
  ZorvdiskRead fetched = co_await reading;
  if (fetched.failed) {
    // Without an answer the remote copy may be newer: uploading would overwrite it.
    logWarning("❌ Failed to read " + shown(entry.id) + " from disk");
    co_return SyncOutcome::failed;
  }
  const std::optional<ZorvDiskDoc> remote = std::move(fetched.doc);
  // Read after the network answer, so an edit made while waiting takes part in the comparison.
  Task<std::optional<Json>> localReading = store->getJson(entry.id);
  const std::optional<Json> local = co_await localReading;

  if (!local && !remote) {
    logInfo("⚠️ No remote and no local for " + shown(entry.id) + " -> skipping");
    co_return SyncOutcome::skipped;
  }
  if (!remote) {
    // A lazily started task keeps references to its arguments: the text must outlive it.
    const std::string updatedAt = textMember(*local, "updatedAt");
    Task<SyncOutcome> uploading = upload(entry, account, *local, updatedAt);
    co_return co_await uploading;
  }
  if (!local) {
    Task<SyncOutcome> downloading = download(entry, account, *store, *remote);
    co_return co_await downloading;
  }
  const std::string localUpdatedAt = textMember(*local, "updatedAt");
  // Both times are plain text here; the remote one comes from the envelope, so equal copies cost
  // no decryption.
  switch (compareDates(localUpdatedAt, remote->updatedAt)) {
    case DataDirection::upload: {
      Task<SyncOutcome> uploading = upload(entry, account, *local, localUpdatedAt);
      co_return co_await uploading;
    }
    case DataDirection::download: {
      Task<SyncOutcome> downloading = download(entry, account, *store, *remote);
      co_return co_await downloading;
    }
    case DataDirection::equal: {
      Task<SyncOutcome> recording = recordEqual(entry, account, localUpdatedAt);
      co_return co_await recording;
    }
    case DataDirection::error:
      break;
  }
  // Retrying cannot make an unreadable time readable.
  logWarning("⚠️ Unreadable update time for " + shown(entry.id) + " -> skipping");
  co_return SyncOutcome::skipped;
}

// Removes the local document first, then the remote file, and writes the record only when both are
// done. If the remote part fails, the missing deletion time lets queueUnsyncedDeletions find the
// id again on a later pass.
Task<SyncOutcome> SyncEngine::deleteEverywhere(const SyncQueueEntry& entry,
                                               const AuthCurrentState& account, DocStore& store) {
  const ZorvDir dir = *zorvDirFromType(docTypeName(entry.type));
  Task<void> removing = store.remove(entry.id);
  co_await removing;
  Task<std::optional<ZorvdiskInfoItem>> deleting = account.disk->remove(dir, entry.id);
  std::optional<ZorvdiskInfoItem> item = co_await deleting;
  if (!item && account.disk->diskType() == DiskType::google) {
    // Drive gives none for a file already gone; only a file still there is a failure.
    Task<std::optional<ZorvdiskInfoItem>> checking = account.disk->info(dir, entry.id);
    const std::optional<ZorvdiskInfoItem> stillThere = co_await checking;
    // The stand-alone item has an empty modification time, as there is no file left to take one
    // from; it only carries the step on to the record.
    if (!stillThere)
      item = ZorvdiskInfoItem{.id = entry.id, .modified = "", .sha256 = ""};
  }
  if (!item) {
    logWarning("❌ Failed to delete " + shown(entry.id) + " from disk");
    co_return SyncOutcome::failed;
  }
  // The deletion time is what marks this id as finished for the account. The update time is left
  // empty because no version of the document remains.
  Task<void> recording = recordSynced(entry, account, item->modified, "", now());
  co_await recording;
  logInfo("✅ Deletion synced for " + shown(entry.id));
  co_return SyncOutcome::deleted;
}

// The recorded time is that of the version sent. If a document stamped 10:00 is edited at 10:05
// during the upload, the record says 10:00, the local index says 10:05, and queueChangedLocal
// queues it again.
Task<SyncOutcome> SyncEngine::upload(const SyncQueueEntry& entry, const AuthCurrentState& account,
                                     Json local, std::string updatedAt) {
  const ZorvDir dir = *zorvDirFromType(docTypeName(entry.type));
  Task<std::optional<ZorvDiskDoc>> encrypting =
      encryptDoc(std::move(local), *account.crypt, entry.type);
  std::optional<ZorvDiskDoc> envelope = co_await encrypting;
  if (!envelope) {
    logWarning("❌ Encryption failed for " + shown(entry.id));
    co_return SyncOutcome::failed;
  }
  // The record's own id may be missing or different; the envelope gets the id the file is stored
  // under.
  envelope->id = entry.id;
  Task<std::optional<ZorvdiskInfoItem>> updating =
      account.disk->update(dir, entry.id, std::move(*envelope));
  const std::optional<ZorvdiskInfoItem> item = co_await updating;
  if (!item) {
    logWarning("❌ Upload failed for " + shown(entry.id));
    co_return SyncOutcome::failed;
  }
  Task<void> recording = recordSynced(entry, account, item->modified, std::move(updatedAt));
  co_await recording;
  logInfo("✅ Upload successful for " + shown(entry.id));
  co_return SyncOutcome::uploaded;
}

// Every check on the content comes before the write to the store: type, decryption, JSON syntax,
// object and id. A failure in one of them leaves the local document as it was.
Task<SyncOutcome> SyncEngine::download(const SyncQueueEntry& entry, const AuthCurrentState& account,
                                       DocStore& store, const ZorvDiskDoc& remote) {
  const ZorvDir dir = *zorvDirFromType(docTypeName(entry.type));
  const std::string typeName(docTypeName(entry.type));
  if (remote.type != typeName) {
    logWarning("❌ Wrong document type for " + shown(entry.id) + ": expected " + typeName);
    co_return SyncOutcome::failed;
  }
  Task<std::optional<std::string>> decrypting = account.crypt->decryptAesString(remote.data);
  const std::optional<std::string> text = co_await decrypting;
  if (!text) {
    logWarning("❌ Decryption failed for " + shown(entry.id));
    co_return SyncOutcome::failed;
  }
  Json record;
  try {
    record = parseJsonText(*text);
  } catch (const FormatError&) {
    // The parser's message may quote the text it read: the content stays out of the log.
    logWarning("❌ JSON parse error for " + shown(entry.id) + ": not valid JSON");
    co_return SyncOutcome::failed;
  }
  if (!record.is_object()) {
    logWarning("❌ JSON parse error for " + shown(entry.id) + ": not an object");
    co_return SyncOutcome::failed;
  }
  const std::string gotId = textMember(record, "id");
  // The id inside the encrypted text must match the one asked for. Without this, a file holding
  // another document's content would be stored under this id.
  if (gotId != entry.id) {
    logWarning("❌ Doc id mismatch: expected " + shown(entry.id) + ", got " + shown(gotId));
    co_return SyncOutcome::failed;
  }
  try {
    // The store refuses a record whose fields are of the wrong kind with TypeError, which fails
    // this one step and not the whole run.
    Task<void> storing = store.putJson(entry.id, std::move(record));
    co_await storing;
  } catch (const TypeError& e) {
    logWarning("❌ Not a valid " + typeName + " record: " + shown(entry.id));
    co_return SyncOutcome::failed;
  }
  Task<std::optional<ZorvdiskInfoItem>> asking = account.disk->info(dir, entry.id);
  const std::optional<ZorvdiskInfoItem> item = co_await asking;
  // The document is stored by now but has no new sync record, so the step still counts as failed
  // and the entry stays open for another try.
  if (!item) {
    logWarning("❌ Failed to get info for " + shown(entry.id) + " after download");
    co_return SyncOutcome::failed;
  }
  // encryptDoc copied this time out of the record, so queueChangedLocal finds it equal to the
  // stored document's and does not queue the download for upload.
  Task<void> recording = recordSynced(entry, account, item->modified, remote.updatedAt);
  co_await recording;
  logInfo("✅ Download successful for " + shown(entry.id));
  co_return SyncOutcome::downloaded;
}

// Moves no content but refreshes the record with the remote modification time. Without that,
// scanDocList would see a changed file and queue the same equal document on later passes.
Task<SyncOutcome> SyncEngine::recordEqual(const SyncQueueEntry& entry,
                                          const AuthCurrentState& account, std::string updatedAt) {
  const ZorvDir dir = *zorvDirFromType(docTypeName(entry.type));
  Task<std::optional<ZorvdiskInfoItem>> asking = account.disk->info(dir, entry.id);
  const std::optional<ZorvdiskInfoItem> item = co_await asking;
  if (!item) {
    logWarning("❌ Failed to get info for " + shown(entry.id));
    co_return SyncOutcome::failed;
  }
  Task<void> recording = recordSynced(entry, account, item->modified, std::move(updatedAt));
  co_await recording;
  co_return SyncOutcome::equal;
}

// Each time has its own reader: scanDocList compares the modification time, queueChangedLocal the
// update time, and queueUnsyncedDeletions looks for the deletion time. Left out, as after an
// upload, the deletion time is unset and the document counts as present.
Task<void> SyncEngine::recordSynced(const SyncQueueEntry& entry, const AuthCurrentState& account,
                                    std::string modified, std::string updatedAt,
                                    std::optional<std::string> deletedAt) {
  const std::string& accountId = account.auth->id;
  const std::string syncId = SyncDoc::joinId(accountId, entry.id);
  Task<SyncDoc> recording =
      parts_.syncs.put(syncId, SyncDoc::newWith(accountId, syncId, std::move(modified),
                                                std::move(updatedAt), std::move(deletedAt)));
  co_await recording;
}

Task<void> SyncEngine::syncDocList(ZorvDir dir, int offset) {
  Task<bool> scanning = scanDocList(dir, offset);
  co_await scanning;
}

// Queues remote files whose modification time differs from the recorded one. The result tells
// whether at least one page was listed, and stays true when a later page fails; audio and unknown
// folders give false.
Task<bool> SyncEngine::scanDocList(ZorvDir dir, int offset) {
  const std::optional<DocType> type = docTypeFromName(zorvDirType(dir));
  if (!type || *type == DocType::audio)
    co_return false;
  const AuthCurrentState account = parts_.auth.state();
  // No key is needed here, since only ids and modification times are compared.
  if (!account.disk || !account.auth)
    co_return false;
  const std::string& accountId = account.auth->id;
  bool listed = false;
  while (true) {
    Task<std::optional<ZorvdiskInfo>> listing = listPage(account.disk, dir, kPageSize, offset);
    const std::optional<ZorvdiskInfo> page = co_await listing;
    if (!page)
      co_return listed;
    listed = true;
    // An unchanged item does not end its own page: the items after it are still looked at, and
    // only the next page is left unread.
    bool anyUnchanged = false;
    for (const ZorvdiskInfoItem& item : page->items) {
      Task<std::optional<SyncDoc>> reading = parts_.syncs.get(SyncDoc::joinId(accountId, item.id));
      const std::optional<SyncDoc> known = co_await reading;
      // The times are compared as text for equality, not for order, so a file whose time went
      // backwards is queued as well.
      if (known && known->modified == item.modified)
        anyUnchanged = true;
      else if (!parts_.stack.has(item.id))
        parts_.stack.push(item.id, *type);
    }
    // Older pages are taken to be in step once a page holds one unchanged file.
    const int nextOffset = page->offset + page->limit;
    // With a limit of 20 and a total of 50, offsets 0, 20 and 40 are read and 60 ends the scan. A
    // limit of zero or an offset that does not grow ends it too, so an odd answer cannot keep the
    // loop going.
    if (anyUnchanged || page->limit <= 0 || nextOffset >= page->total || nextOffset <= offset)
      co_return listed;
    offset = nextOffset;
  }
}

// Collects the ids of remote deletions until one is found that the local log has already. Then
// either all of them are logged and the typed ones queued, or the typed ones are held for the user
// and nothing is logged.
Task<void> SyncEngine::syncDeletedList() {
  const AuthCurrentState account = parts_.auth.state();
  if (account.auth && !diskUsable(account)) {
    // The disk could not be set up (offline at the start): try again at this slow pace.
    parts_.auth.reconnect();
    co_return;
  }
  if (!account.disk || !account.auth)
    co_return;
  std::vector<std::string> ids;  // newest first
  std::set<std::string, std::less<>> seen;
  std::vector<SyncQueueEntry> typed;
  int offset = 0;
  bool known = false;
  while (!known) {
    Task<std::optional<ZorvdiskInfo>> listing =
        listPage(account.disk, ZorvDir::deleted, kPageSize, offset);
    const std::optional<ZorvdiskInfo> page = co_await listing;
    if (!page || page->items.empty())
      break;
    bool anyNew = false;
    for (const ZorvdiskInfoItem& item : page->items) {
      Task<std::optional<DeletedDoc>> logged = parts_.deleted.get(item.id);
      const std::optional<DeletedDoc> inLog = co_await logged;
      if (inLog) {
        known = true;  // the rest is known
        break;
      }
      // Ids already waiting for the user's decision are passed over, and an id repeated on a later
      // page is taken once.
      if (parts_.held.has(item.id) || !seen.insert(item.id).second)
        continue;
      anyNew = true;
      ids.push_back(item.id);
      Task<std::optional<ZorvDiskDoc>> reading = account.disk->read(ZorvDir::deleted, item.id);
      const std::optional<ZorvDiskDoc> record = co_await reading;
      std::optional<DocType> type = record ? docTypeFromName(record->type) : std::nullopt;
      // A record that does not read still deletes the document the device has under its id.
      if (!type && DocStore(parts_.drops).isLive(item.id))
        type = DocType::drop;
      else if (!type && DocStore(parts_.flows).isLive(item.id))
        type = DocType::flow;
      // An id whose type stays unknown is kept in ids alone: it gets logged but not queued here,
      // and queueUnsyncedDeletions later looks for the folder that has its file.
      if (type && *type != DocType::audio)
        typed.push_back({item.id, *type});
    }
    offset += kPageSize;
    // A disk that keeps answering the same items is not read on.
    if (static_cast<int>(page->items.size()) != kPageSize || !anyNew)
      break;
  }
  if (ids.empty())
    co_return;
  // Once deletions are held, new ones join them however few they are, so one decision covers the
  // lot.
  if (!parts_.held.entries().empty() || wouldEmptyDevice(typed)) {
    // Nothing enters the deletion log: the ids come up again until the user decides.
    logWarning("sync: " + std::to_string(typed.size()) +
               " remote deletions held: they would empty much of this device");
    parts_.held.hold(typed);
    co_return;
  }
  std::map<std::string, DocType, std::less<>> types;
  for (const SyncQueueEntry& entry : typed)
    types.emplace(entry.id, entry.type);
  for (const std::string& id : ids) {
    // The log entry must be written before the id is queued: runStep tells a deletion from an edit
    // only by the log, and would otherwise compare or upload the document.
    Task<DeletedDoc> logging = parts_.deleted.put(id);
    co_await logging;
    if (const auto it = types.find(id); it != types.end())
      parts_.stack.top(id, it->second);
  }
}

// Judges by documents live on this device, so deletions of documents it does not have weigh
// nothing. Called before anything is removed, as both numbers come from the current stores.
bool SyncEngine::wouldEmptyDevice(const std::vector<SyncQueueEntry>& deletions) const {
  const DocStore drops(parts_.drops);
  const DocStore flows(parts_.flows);
  std::size_t live = 0;
  for (const SyncQueueEntry& entry : deletions)
    live += (entry.type == DocType::drop ? drops : flows).isLive(entry.id) ? 1 : 0;
  const std::size_t total = drops.liveCount() + flows.liveCount();
  // With 30 live documents, 15 deletions give 30 > 30 and pass, while 16 give 32 > 30 and are
  // held, if 16 is also above the floor. The floor keeps a device with few documents from asking
  // about every small clean-up.
  return live > kMassDeletionFloor && live * 2 > total;
}

// Follows the same order as syncDeletedList, log first and queue second, and skips the size check
// because the user has decided.
Task<void> SyncEngine::allowHeldDeletions() {
  for (const SyncQueueEntry& entry : parts_.held.release()) {
    Task<DeletedDoc> logging = parts_.deleted.put(entry.id);
    co_await logging;
    parts_.stack.top(entry.id, entry.type);
  }
}

Task<void> SyncEngine::queueChangedLocal(DocStore& store, const std::string& accountId) {
  // From the indexes only: a pass over many thousand documents parses none of them.
  std::map<std::string, std::string, std::less<>> synced;  // sync id → updatedAt
  parts_.syncs.database().forEach(parts_.syncs.name(), [&synced](const RecordView& record) {
    const FieldValue* value = record.field("updatedAt");
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    // A record without a text time reads as empty, which differs from a real update time and so
    // gets the document queued.
    synced.emplace(record.key(), text ? *text : std::string());
  });
  for (const auto& [id, updatedAt] : store.updatedAtById()) {
    // The key includes the account, so a document synced only with another account has no match
    // here and is queued for this one.
    const auto known = synced.find(SyncDoc::joinId(accountId, id));
    if (known == synced.end() || known->second != updatedAt)
      parts_.stack.push(id, store.type());
  }
  // Nothing is awaited above; this statement is what makes the function a coroutine.
  co_return;
}

Task<void> SyncEngine::queueUnsyncedDeletions(const AuthCurrentState& account, bool foldersListed) {
  // The queue is not saved, so a deletion made offline or by another process is found here.
  Task<std::vector<std::string>> listing = parts_.deleted.store().allIds();
  const std::vector<std::string> ids = co_await listing;
  const std::string& accountId = account.auth->id;
  for (const std::string& id : ids) {
    const std::string syncId = SyncDoc::joinId(accountId, id);
    Task<std::optional<SyncDoc>> reading = parts_.syncs.get(syncId);
    const std::optional<SyncDoc> known = co_await reading;
    // A deletion time means this account is done with the id. An id queued already, say by the
    // remote scan, needs no second entry: runStep finds the log and deletes it whatever queued it.
    if ((known && known->deletedAt) || parts_.stack.has(id))
      continue;
    // The log does not keep the type: the folder that still holds the file tells it.
    bool found = false;
    // Asks at most one request per synced folder and stops at the first that has the file.
    for (const DocType type : kSyncedTypes) {
      const ZorvDir dir = *zorvDirFromType(docTypeName(type));
      Task<std::optional<ZorvdiskInfoItem>> asking = account.disk->info(dir, id);
      const std::optional<ZorvdiskInfoItem> item = co_await asking;
      if (item) {
        parts_.stack.push(id, type);
        found = true;
        break;
      }
    }
    // Without both listings, an empty answer is not taken as proof that the file is gone; the id
    // is left for a later pass.
    if (!found && foldersListed) {
      // The disk answers and has no such file: nothing is left to delete on this account.
      Task<SyncDoc> recording =
          parts_.syncs.put(syncId, SyncDoc::newWith(accountId, syncId, "", "", now()));
      co_await recording;
    }
  }
}

Task<SyncRunCounts> SyncEngine::drain(std::set<std::string>& failed,
                                      std::optional<std::chrono::steady_clock::time_point> deadline,
                                      const char* source) {
  // A few lanes take entries from the one queue, so one document's network round trips overlap
  // another's; the in-flight set keeps two lanes off the same document.
  std::vector<SyncQueueEntry> putBack;
  std::vector<Task<SyncRunCounts>> lanes;
  for (std::size_t lane = 0; lane < kDrainLanes; ++lane)
    lanes.push_back(drainLane(failed, putBack, deadline, source));
  // The lanes hold references to the failed set and to putBack, so this frame has to wait for them
  // all before it uses or drops either.
  Task<std::vector<SyncRunCounts>> draining = whenAll(std::move(lanes));
  const std::vector<SyncRunCounts> laneCounts = co_await draining;
  SyncRunCounts counts;
  for (const SyncRunCounts& lane : laneCounts)
    counts += lane;
  for (const SyncQueueEntry& entry : putBack)
    parts_.stack.push(entry.id, entry.type);
  co_return counts;
}

Task<SyncRunCounts> SyncEngine::drainLane(
    std::set<std::string>& failed, std::vector<SyncQueueEntry>& putBack,
    std::optional<std::chrono::steady_clock::time_point> deadline, const char* source) {
  SyncRunCounts counts;
  while (std::optional<SyncQueueEntry> entry = parts_.stack.next()) {
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
      // The entry is off the queue by now, so it goes back on top instead of being lost. The
      // deadline is checked between steps only; a step that has begun runs to its end.
      parts_.stack.top(entry->id, entry->type);
      break;
    }
    if (failed.contains(entry->id) || inFlight_.contains(entry->id)) {
      putBack.push_back(*entry);  // tried once in this run already, or under way in another lane
      continue;
    }
    logInfo(std::string("sync (") + source + "): " + shown(entry->id));
    Task<SyncOutcome> step = syncDocData(*entry);
    const SyncOutcome outcome = co_await step;
    counts.add(outcome);
    if (!isDone(outcome)) {
      // Only a real failure bars the id for the rest of the run. A busy one is put back without
      // being marked, so a following drain may try it.
      if (outcome == SyncOutcome::failed)
        failed.insert(entry->id);
      putBack.push_back(*entry);
    }
  }
  co_return counts;
}

// Starts with an empty set of failures and no deadline, so ids that failed in an earlier pass get
// a new try.
Task<SyncRunCounts> SyncEngine::accountPass() {
  std::set<std::string> failed;
  Task<SyncRunCounts> passing = pass(failed, std::nullopt);
  co_return co_await passing;
}

Task<SyncRunCounts> SyncEngine::pass(
    std::set<std::string>& failed, std::optional<std::chrono::steady_clock::time_point> deadline) {
  const AuthCurrentState account = parts_.auth.state();
  // A second pass during a running one returns zero counts at once. The flag is set right after
  // this check with nothing awaited between, so two passes cannot both get through.
  if (isSyncing() || !account.canSync())
    co_return SyncRunCounts{};
  setSyncing(true);
  // Clears the flag on every way out, including an exception from a scan; a flag left set would
  // turn each later pass away here.
  AtExit clearing{[this] { setSyncing(false); }};
  Task<bool> dropScan = scanDocList(ZorvDir::drops);
  const bool dropsListed = co_await dropScan;
  Task<bool> flowScan = scanDocList(ZorvDir::flows);
  const bool flowsListed = co_await flowScan;
  DocStore dropStore(parts_.drops);
  Task<void> localDrops = queueChangedLocal(dropStore, account.auth->id);
  co_await localDrops;
  DocStore flowStore(parts_.flows);
  Task<void> localFlows = queueChangedLocal(flowStore, account.auth->id);
  co_await localFlows;
  // Comes after the scans because it needs to know whether both folders answered, and because it
  // skips ids they have queued.
  Task<void> deletions = queueUnsyncedDeletions(account, dropsListed && flowsListed);
  co_await deletions;
  Task<SyncRunCounts> draining = drain(failed, deadline, "listener");
  co_return co_await draining;
}

// Handles one entry per call and may overlap a pass, since it does not look at the syncing flag;
// the in-flight set turns a clash into busy, and the entry is pushed back. The account is checked
// before anything is taken off the queue.
Task<void> SyncEngine::queueStep() {
  if (!parts_.auth.state().canSync())
    co_return;
  const std::optional<SyncQueueEntry> entry = parts_.stack.next();
  if (!entry)
    co_return;
  logInfo("sync (timer): " + shown(entry->id));
  Task<SyncOutcome> step = syncDocData(*entry);
  const SyncOutcome outcome = co_await step;
  if (!isDone(outcome))
    parts_.stack.push(entry->id, entry->type);
}

// With the records gone, scans have no earlier times to match and queue what they list.
Task<void> SyncEngine::syncClearCache() {
  Task<void> clearing = parts_.syncs.clearStore();
  co_await clearing;
}

// Reads the folder page by page without the early stop of scanDocList, as unchanged files are
// wanted too. A failed page ends the reading, and the ids found so far are returned.
Task<std::vector<std::string>> SyncEngine::remoteDocIds(ZorvDir dir) {
  const std::shared_ptr<ZorvdiskAbstract> disk = parts_.auth.state().disk;
  std::vector<std::string> ids;
  if (!disk)
    co_return ids;
  std::set<std::string, std::less<>> seen;
  for (int offset = 0;; offset += kFullPageSize) {
    Task<std::optional<ZorvdiskInfo>> listing = listPage(disk, dir, kFullPageSize, offset);
    const std::optional<ZorvdiskInfo> page = co_await listing;
    if (!page || page->items.empty())
      break;
    const std::size_t before = ids.size();
    for (const ZorvdiskInfoItem& item : page->items) {
      if (seen.insert(item.id).second)
        ids.push_back(item.id);
    }
    if (ids.size() == before)
      break;  // a disk that keeps answering the same page is not read on
  }
  co_return ids;
}

Task<void> SyncEngine::syncFillStack() {
  for (const DocType type : kSyncedTypes) {
    const ZorvDir dir = *zorvDirFromType(docTypeName(type));
    Task<std::vector<std::string>> remoteListing = remoteDocIds(dir);
    const std::vector<std::string> remote = co_await remoteListing;
    // The store exists for every type in kSyncedTypes, so the result can be dereferenced directly.
    DocStore store = *getStoreByType(type);
    Task<std::vector<std::string>> localListing = store.allIds();
    const std::vector<std::string> local = co_await localListing;
    for (const std::string& id : local)
      parts_.stack.push(id, type);
    for (const std::string& id : remote)
      parts_.stack.push(id, type);  // push skips ids queued already
  }
}

// The records go first, then ids from both sides are queued. The steps compare the copies
// themselves, so documents in step are not transferred again, and each success writes its record
// anew.
Task<void> SyncEngine::syncReset() {
  Task<void> clearing = syncClearCache();
  co_await clearing;
  Task<void> filling = syncFillStack();
  co_await filling;
}

Task<void> SyncEngine::clearGoogleDriveStorage() {
  const std::shared_ptr<ZorvdiskAbstract> disk = parts_.auth.state().disk;
  if (!disk || disk->diskType() != DiskType::google) {
    logWarning("sync: the current disk is not a Google Drive disk");
    co_return;
  }
  for (const ZorvDir dir : kDriveClearOrder) {
    Task<std::optional<ZorvdiskInfo>> listing = listPage(disk, dir, kFullPageSize, 0);
    const std::optional<ZorvdiskInfo> page = co_await listing;
    // A failed listing leaves an empty list, so the remaining folders are still handled.
    const std::vector<ZorvdiskInfoItem> items =
        page ? page->items : std::vector<ZorvdiskInfoItem>{};
    for (const ZorvdiskInfoItem& item : items) {
      Task<std::optional<ZorvdiskInfoItem>> deleting = disk->remove(dir, item.id);
      const std::optional<ZorvdiskInfoItem> deleted = co_await deleting;
      logInfo(std::string(deleted ? "deleted " : "could not delete ") +
              std::string(zorvDirName(dir)) + "/" + shown(item.id));
    }
  }
  // The records describe files that were just deleted. Without them the next pass finds local
  // documents unrecorded and uploads those the disk no longer has.
  Task<void> clearing = syncClearCache();
  co_await clearing;
}

Task<DriveFileCounts> SyncEngine::countGoogleDriveFiles() {
  DriveFileCounts result;
  const std::shared_ptr<ZorvdiskAbstract> disk = parts_.auth.state().disk;
  if (!disk || disk->diskType() != DiskType::google)
    co_return result;
  for (const ZorvDir dir : kDriveClearOrder) {
    Task<std::optional<ZorvdiskInfo>> listing = listPage(disk, dir, kFullPageSize, 0);
    const std::optional<ZorvdiskInfo> page = co_await listing;
    // A folder that could not be listed counts as 0, the same as an empty one.
    const int count = page ? static_cast<int>(page->items.size()) : 0;
    result.counts[std::string(zorvDirName(dir))] = count;
    result.total += count;
  }
  co_return result;
}

Task<SyncRunResult> SyncEngine::runOnce(SyncRunOptions options) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // Fixed before the account settles, so waiting for sign-in or a reconnect uses up part of the
  // limit.
  if (options.timeLimit)
    deadline = std::chrono::steady_clock::now() + *options.timeLimit;
  Task<void> settling = parts_.auth.ready();
  co_await settling;
  // One more attempt to set the disk up is made and awaited; if it fails too, the result stays not
  // ready and no step is run.
  if (parts_.auth.state().auth && !diskUsable(parts_.auth.state())) {
    parts_.auth.reconnect();
    Task<void> reconnecting = parts_.auth.ready();
    co_await reconnecting;
  }
  SyncRunResult result;
  result.ready = parts_.auth.state().canSync() && diskUsable(parts_.auth.state());
  if (result.ready) {
    // Remote deletions must be logged before the pass. A document deleted elsewhere has a local
    // copy and no remote one, and without a log entry runStep would upload it again.
    Task<void> deletions = syncDeletedList();
    co_await deletions;
    // Placed after the deletions are read, so those held in this very run are released as well.
    if (options.allowMassDelete) {
      Task<void> allowing = allowHeldDeletions();
      co_await allowing;
    }
    // Shared by the pass and the drain after it, so an id that failed in the first is not tried
    // again in the second.
    std::set<std::string> failed;
    Task<SyncRunCounts> passing = pass(failed, deadline);
    result.counts = co_await passing;
    // Whatever the queue held besides: entries left by the app, or a pass running already.
    Task<SyncRunCounts> draining = drain(failed, deadline, "run");
    const SyncRunCounts rest = co_await draining;
    result.counts += rest;
  }
  // Set even when the account was not ready, and includes the entries the lanes put back.
  result.counts.remaining = static_cast<int>(parts_.stack.size());
  result.heldDeletions = static_cast<int>(parts_.held.entries().size());
  co_return result;
}

}  // namespace zorv
