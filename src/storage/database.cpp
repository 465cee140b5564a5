/*
 * Keeps the JSON records of several stores in memory and logs changes as encoded lines at the end
 * of one file. Opening replays the lines in order, so the last line for a key wins. Writes go
 * through commit, which appends and syncs the lines first, then changes the records and tells
 * listeners. validBytes_ marks the end of the good part of the file, where torn or failed writes
 * are cut off. Compaction writes a snapshot to a second file while commits may go on, and
 * finishCompaction then swaps that file in.
 */
#include "storage/database.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>

#include "runtime/logger.h"
#include "runtime/run_blocking.h"
#include "runtime/run_in_parts.h"
#include "storage/database_compaction.h"
#include "storage/database_file.h"
#include "storage/line_chunks.h"
#include "storage/line_decoder.h"
#include "storage/usable_cores.h"

namespace zorv {

// Held by shared_ptr apart from the database, so that a Subscription can refer to it weakly and a
// running notification can keep it alive.
struct Database::Listeners {
  std::uint64_t nextId = 1;
  std::map<std::string, std::map<std::uint64_t, ChangeListener>, std::less<>> byStore;
};

namespace {

constexpr int kFormatVersion = 1;
constexpr const char* kFormatName = "zorvapp-db";
// Compaction on request only pays off once this many lines, and this share of all lines, are
// superseded.
constexpr std::size_t kCompactMinSuperseded = 300;
constexpr double kCompactMinShare = 0.2;

std::string signatureJson(const std::string& signature) {
  return Json{{"signature", signature}}.dump();
}

}  // namespace

Database::Database(std::filesystem::path path, std::shared_ptr<const LineCodec> codec,
                   const std::vector<std::string>& stores)
    : path_(std::move(path)), codec_(std::move(codec)), listeners_(std::make_shared<Listeners>()) {
  // These are the store names the file may hold: commit refuses others, and a complete line that
  // names another one makes opening fail.
  for (const auto& store : stores)
    stores_.try_emplace(store);
}

Database::~Database() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::unique_ptr<Database> Database::open(std::filesystem::path path,
                                         std::shared_ptr<const LineCodec> codec,
                                         const std::vector<std::string>& stores) {
  std::error_code error;
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    throw DatabaseError("cannot create folder " + path.parent_path().string() + ": " +
                        error.message());
  }
  std::unique_ptr<Database> database(new Database(std::move(path), std::move(codec), stores));
  database->load(true);
  return database;
}

std::unique_ptr<Database> Database::openExisting(std::filesystem::path path,
                                                 std::shared_ptr<const LineCodec> codec,
                                                 const std::vector<std::string>& stores) {
  std::unique_ptr<Database> database(new Database(std::move(path), std::move(codec), stores));
  database->load(false);
  return database;
}

// The signature is stored encoded, so that opening with another key or codec fails in checkHeader
// before a record is read.
std::string Database::encodeHeader() const {
  return Json{{"format", kFormatName},
              {"version", kFormatVersion},
              {"codec", codec_->encode(signatureJson(codec_->signature()))}}
      .dump();
}

namespace {

// Decoding dominates opening a large file and every line stands alone, so the lines of each chunk
// are shared out among as many threads as the process has cores (a few at most), each decoding a
// contiguous part with its own reused buffers.
void decodeLines(std::vector<std::unique_ptr<LineDecoder>>& decoders,
                 const std::vector<std::string_view>& lines, std::size_t first,
                 std::vector<DecodedLine>& decoded) {
  constexpr std::size_t kLinesPerThread = 100;
  // `first` is 1 in the chunk that starts with the header, else 0.
  const std::size_t count = lines.size() - first;
  decoded.clear();
  decoded.resize(count);
  // One thread per full hundred lines, within the number of decoders: 99 lines use 1 thread, 250
  // use 2, and 5000 with 8 decoders use 8. There must be at least one decoder, as clamp needs its
  // bounds in order.
  const std::size_t threads = std::clamp<std::size_t>(count / kLinesPerThread, 1, decoders.size());
  runInParts(count, threads, [&](std::size_t part, std::size_t begin, std::size_t end) {
    // The result was sized beforehand and the parts do not overlap, so the threads write to
    // separate slots without a lock.
    for (std::size_t i = begin; i < end; ++i)
      decoded[i] = decoders[part]->decode(lines[first + i]);
  });
}

}  // namespace

void Database::checkHeader(std::string_view line) const {
  const std::string where = path_.string();
  // Read with exact types: a version must be the integer itself, not a number that converts
  // to it, and no value of the wrong type may get past as a library error.
  simdjson::dom::parser parser;
  // The strings read below live in the parser's own memory, so they outlast the temporary padded
  // copy of the line but not the parser.
  simdjson::dom::object header;
  if (parser.parse(simdjson::padded_string(line)).get_object().get(header)) {
    throw DatabaseError("cannot open database " + where + ": it is not a database file");
  }
  std::string_view format;
  std::int64_t version = 0;
  std::string_view check;
  if (header["format"].get_string().get(format) || format != kFormatName ||
      header["version"].get_int64().get(version) || version != kFormatVersion ||
      header["codec"].get_string().get(check)) {
    throw DatabaseError("cannot open database " + where + ": unknown file format");
  }
  // A codec may hand back text it cannot decode unchanged instead of throwing, so the decoded
  // signature is compared with the expected one.
  if (codec_->decode(check) != signatureJson(codec_->signature())) {
    throw DatabaseError("cannot open database " + where +
                        ": wrong key, or written with another codec");
  }
}

bool Database::isHeader(std::string_view line) const {
  try {
    checkHeader(line);
    return true;
  } catch (const DatabaseError&) {
    return false;
  }
}

void Database::readTail(std::string_view tail, bool isFirst) {
  // A write cut short leaves a line that does not decode. A line that does, complete but for a
  // missing or damaged line feed, is kept; the next write puts the line feed back.
  LineDecoder decoder(*codec_, paths_);
  // Tries the tail as it stands, then without its last byte, which may be a damaged line feed. If
  // an 81-byte tail decodes only at the second try, validBytes_ grows by 80.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}}) {
    if (cut >= tail.size())
      break;
    const std::string_view line = tail.substr(0, tail.size() - cut);
    DecodedLine record;
    if (!isFirst)
      record = decoder.decode(line);
    const bool whole = isFirst ? isHeader(line) : !record.damaged && stores_.contains(record.store);
    if (whole) {
      if (!isFirst)
        fileLine(record.store, std::move(record.key), std::move(record.record));
      validBytes_ += line.size();
      // With a stray byte after the line, the next append must first truncate to validBytes_,
      // which ends just before it.
      dropTornTail_ = cut > 0;
      lineFeedMissing_ = true;
      ++lines_;
      return;
    }
  }
  if (isFirst) {
    // No readable header: whatever this is, it is not ours to replace.
    checkHeader(tail);
  }
  // Opening leaves the torn bytes in the file; the next append cuts them off before it writes.
  dropTornTail_ = true;
  logWarning("database " + path_.string() + ": dropping an incomplete last line");
}

void Database::fileLine(std::string_view store, std::string key,
                        std::optional<StoredRecord> record) {
  // The store must exist, since the iterator is not checked here; both callers test for it first.
  Records& records = stores_.find(store)->second;
  if (record) {
    // Every stored version gets a fresh number, also when it replaces a record under the same key.
    record->revision = nextRevision_++;
    records.insert_or_assign(std::move(key), std::move(*record));
  } else {
    records.erase(key);
  }
}

void Database::load(bool create) {
  const std::string where = path_.string();
  // With O_APPEND a write lands at the current end of the file, so no seek is needed after a
  // truncation.
  fd_ = openLocked(path_, O_RDWR | O_APPEND | (create ? O_CREAT : 0));
  // A compaction that a crash interrupted left its unfinished copy behind; the original is whole.
  std::filesystem::remove(compactionPath(path_));

  // Chunk by chunk, straight into the records: superseded lines are let go as soon as their
  // chunk is filed, and the file is never held whole.
  LineChunks chunks(fd_, where);
  std::vector<std::unique_ptr<LineDecoder>> decoders;
  const std::size_t threads = std::min<std::size_t>(usableCores(), 8);
  for (std::size_t i = 0; i < threads; ++i)
    decoders.push_back(std::make_unique<LineDecoder>(*codec_, paths_));
  std::vector<DecodedLine> decoded;
  while (chunks.next()) {
    const auto& lines = chunks.lines();
    std::size_t first = 0;
    if (lines_ == 0) {
      // The first line is checked before the rest of the chunk is decoded, so a wrong key is
      // reported as such and not as a damaged line.
      checkHeader(lines.front());
      first = 1;
    }
    decodeLines(decoders, lines, first, decoded);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      DecodedLine& line = decoded[i];
      // Lines carry no MAC: a damaged one can decrypt to a store name this file does not hold.
      if (line.damaged || !stores_.contains(line.store)) {
        throw DatabaseError("cannot open database " + where + ": line " +
                            std::to_string(lines_ + first + i + 1) + " is damaged");
      }
      fileLine(line.store, std::move(line.key), std::move(line.record));
    }
    lines_ += decoded.size() + first;
    // The extra byte is the line feed, so validBytes_ ends up just past the last complete line.
    for (const std::string_view line : lines)
      validBytes_ += line.size() + 1;
  }
  decoded = {};
  decoders.clear();
  const std::string_view tail = chunks.tail();
  if (!tail.empty())
    readTail(tail, lines_ == 0);
}

// Writes all lines of a batch in one go and syncs them. The counters change only after that
// succeeds, and commit leaves the records alone until this returns.
void Database::appendLines(const std::vector<std::string>& lines) {
  // Locked for the whole call, so a compaction under way cannot go away before it is told of the
  // new lines.
  const auto compaction = compaction_.lock();
  const std::string where = path_.string();
  if (dropTornTail_) {
    if (::ftruncate(fd_, static_cast<off_t>(validBytes_)) != 0) {
      throw DatabaseError(systemError("cannot repair database " + where));
    }
    dropTornTail_ = false;
  }
  std::string data;
  if (lineFeedMissing_)
    data.push_back('\n');
  // The header goes out with the first batch, so a new database without writes stays an empty
  // file.
  if (lines_ == 0)
    data.append(encodeHeader()).push_back('\n');
  for (const auto& line : lines)
    data.append(line).push_back('\n');
  try {
    writeAll(fd_, data, where);
    syncFile(fd_, where);
  } catch (const DatabaseError&) {
    // Take back whatever part of the write reached the file; the records stay as they were.
    if (::ftruncate(fd_, static_cast<off_t>(validBytes_)) != 0)
      dropTornTail_ = true;
    throw;
  }
  // Includes a line feed put back for the old last line, which validBytes_ had left out.
  validBytes_ += data.size();
  // The header counts as a line: a first batch of 3 lines sets lines_ to 4.
  lines_ += lines.size() + (lines_ == 0 ? 1 : 0);
  lineFeedMissing_ = false;
  // The snapshot was taken before these lines, so without this they would be missing from the
  // compacted file.
  if (compaction)
    compaction->addCommitted(lines);
}

// Every value is dumped and encoded before the file is touched, so one that cannot be stored stops
// the whole batch. The records change after the lines are synced, and listeners hear of it last,
// when the new state is already in place.
void Database::commit(std::string_view store,
                      std::vector<std::pair<std::string, std::optional<Json>>> writes) {
  if (writes.empty())
    return;
  const auto held = stores_.find(store);
  if (held == stores_.end()) {
    // Written, such a line would make the file unreadable.
    throw std::invalid_argument("database " + path_.string() + " holds no store '" +
                                std::string(store) + "'");
  }
  // A change ready to be applied; no record means that the key is deleted.
  struct Prepared {
    std::string key;
    std::optional<StoredRecord> record;
  };
  std::vector<Prepared> prepared;
  std::vector<std::string> lines;
  prepared.reserve(writes.size());
  lines.reserve(writes.size());
  std::string text;
  for (auto& [key, value] : writes) {
    text.clear();
    // Leaves the JSON object open; the deleted mark or the value, with the closing brace, is added
    // below.
    appendLineHead(text, store, key);
    if (!value) {
      lines.push_back(codec_->encode(text.append(R"(,"deleted":true})")));
      prepared.push_back({key, std::nullopt});
      continue;
    }
    StoredRecord record;
    try {
      std::string dumped = value->dump();
      // The dump grows as it writes; the store keeps the text for good, so without the spare.
      dumped.shrink_to_fit();
      record.text = std::make_shared<const std::string>(std::move(dumped));
    } catch (const Json::type_error& e) {
      throw std::invalid_argument(std::string("record is not storable: ") + e.what());
    }
    lines.push_back(codec_->encode(text.append(R"(,"value":)").append(*record.text).append("}")));
    record.fields = index_.fields(*value);
    prepared.push_back({key, std::move(record)});
  }

  appendLines(lines);

  Records& records = held->second;
  const auto storeListeners = listeners_->byStore.find(store);
  // Old values are parsed only for listeners, so a store without any is spared that cost.
  const bool heard = storeListeners != listeners_->byStore.end() && !storeListeners->second.empty();
  ChangeBatch batch;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    Prepared& change = prepared[i];
    // Looked up anew for each change, so a key written twice in one batch, first A and then B,
    // reports A as the old value of B.
    const auto existing = records.find(change.key);
    std::optional<Json> oldValue;
    if (heard && existing != records.end())
      oldValue = Json::parse(*existing->second.text);
    if (change.record) {
      change.record->revision = nextRevision_++;
      records.insert_or_assign(change.key, std::move(*change.record));
    } else if (existing != records.end()) {
      records.erase(existing);
    } else {
      continue;  // deleting what was not there changes nothing
    }
    if (heard)
      batch.push_back(RecordChange{change.key, std::move(oldValue), writes[i].second});
  }
  if (!heard || batch.empty())
    return;
  // Listeners may subscribe or unsubscribe while being told.
  const auto listeners = listeners_;
  // The ids are copied first because a listener may change the map during the loop. One added
  // meanwhile waits for the next batch, and one removed before its turn is skipped.
  std::vector<std::uint64_t> ids;
  for (const auto& entry : storeListeners->second)
    ids.push_back(entry.first);
  for (const std::uint64_t id : ids) {
    const auto& current = listeners->byStore[std::string(store)];
    const auto it = current.find(id);
    if (it == current.end())
      continue;
    // A copy, because a listener that cancels its own subscription would otherwise destroy the
    // function while it runs.
    const ChangeListener listener = it->second;
    listener(batch);
  }
}

const Database::Records* Database::findStore(std::string_view store) const {
  const auto it = stores_.find(store);
  return it == stores_.end() ? nullptr : &it->second;
}

// The pointer leads into the store itself, so it must not be kept across a change to that record.
const Database::Records::value_type* Database::findRecord(std::string_view store,
                                                          std::string_view key) const {
  const Records* records = findStore(store);
  if (records == nullptr)
    return nullptr;
  const auto it = records->find(key);
  return it == records->end() ? nullptr : &*it;
}

std::optional<Json> Database::get(std::string_view store, std::string_view key) const {
  const Records::value_type* entry = findRecord(store, key);
  if (entry == nullptr)
    return std::nullopt;
  return Json::parse(*entry->second.text);
}

bool Database::contains(std::string_view store, std::string_view key) const {
  return findRecord(store, key) != nullptr;
}

void Database::put(std::string_view store, const std::string& key, const Json& value) {
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  writes.emplace_back(key, value);
  commit(store, std::move(writes));
}

void Database::putAll(std::string_view store, std::vector<std::pair<std::string, Json>> records) {
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  writes.reserve(records.size());
  for (auto& [key, value] : records)
    writes.emplace_back(std::move(key), std::move(value));
  commit(store, std::move(writes));
}

// Checks first, so that deleting an absent key writes no line; commit alone would still append
// one.
bool Database::remove(std::string_view store, const std::string& key) {
  if (!contains(store, key))
    return false;
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  writes.emplace_back(key, std::nullopt);
  commit(store, std::move(writes));
  return true;
}

// Deletes the keys as one batch with a single sync. An unknown store has no keys, and commit
// returns on an empty batch before it checks the name, so nothing is thrown.
void Database::clear(std::string_view store) {
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  for (const auto& key : keys(store))
    writes.emplace_back(key, std::nullopt);
  commit(store, std::move(writes));
}

std::size_t Database::count(std::string_view store) const {
  const Records* records = findStore(store);
  return records == nullptr ? 0 : records->size();
}

std::vector<std::string> Database::keys(std::string_view store) const {
  std::vector<std::string> result;
  if (const Records* records = findStore(store)) {
    result.reserve(records->size());
    for (const auto& entry : *records)
      result.push_back(entry.first);
  }
  return result;
}

std::optional<RecordView> Database::view(std::string_view store, std::string_view key) const {
  const Records::value_type* entry = findRecord(store, key);
  if (entry == nullptr)
    return std::nullopt;
  return RecordView(entry->first, entry->second);
}

// Walks the live records, so the visitor must not write to or delete from this store.
void Database::forEach(std::string_view store,
                       const std::function<void(const RecordView&)>& visit) const {
  if (const Records* records = findStore(store)) {
    for (const auto& [key, record] : *records)
      visit(RecordView(key, record));
  }
}

// Filters, sorts, then applies offset and limit, so the limit counts sorted matches. The sort
// orders are tried in turn until one tells two records apart.
std::vector<std::string> Database::findKeys(std::string_view store, const Finder& finder) const {
  const Records* records = findStore(store);
  if (records == nullptr)
    return {};
  std::vector<RecordView> matches;
  for (const auto& [key, record] : *records) {
    RecordView view(key, record);
    if (!finder.filter || finder.filter->matches(view))
      matches.push_back(view);
  }
  if (!finder.sortOrders.empty()) {
    // Stable, so equal records keep their key order.
    std::stable_sort(
        matches.begin(), matches.end(), [&finder](const RecordView& a, const RecordView& b) {
          for (const SortOrder& order : finder.sortOrders) {
            const FieldValue* left = a.field(order.path);
            const FieldValue* right = b.field(order.path);
            const bool leftNull = left == nullptr || std::holds_alternative<std::nullptr_t>(*left);
            const bool rightNull =
                right == nullptr || std::holds_alternative<std::nullptr_t>(*right);
            // Decided before the direction is applied, so nulls stay last in a descending sort
            // too.
            if (order.nullsLast && leftNull != rightNull)
              return rightNull;
            int result = compareFieldValues(left, right);
            if (!order.ascending)
              result = -result;
            if (result != 0)
              return result < 0;
          }
          return false;
        });
  }
  std::vector<std::string> result;
  // Both ends are held within the matches: with 10 of them, offset 8 and limit 5 give the range 8
  // to 10, so two keys, and offset 12 gives none.
  const std::size_t first = std::min(finder.offset, matches.size());
  std::size_t last = matches.size();
  if (finder.limit)
    last = std::min(last, first + *finder.limit);
  result.reserve(last - first);
  for (std::size_t i = first; i < last; ++i)
    result.push_back(matches[i].key());
  return result;
}

// Ids grow and the map is ordered by them, so listeners are told in the order in which they
// subscribed. The subscription holds the list weakly and may outlive the database, after which
// cancelling does nothing.
Subscription Database::listen(std::string_view store, ChangeListener listener) {
  const std::uint64_t id = listeners_->nextId++;
  listeners_->byStore[std::string(store)].emplace(id, std::move(listener));
  return Subscription(
      [weak = std::weak_ptr<Listeners>(listeners_), store = std::string(store), id] {
        if (auto listeners = weak.lock())
          listeners->byStore[store].erase(id);
      });
}

std::shared_ptr<DatabaseCompaction> Database::beginCompaction(bool force) {
  // One compaction at a time. The weak pointer expires with its last owner, so an abandoned or
  // failed one makes room for the next without further clean-up.
  if (!compaction_.expired())
    return nullptr;
  std::size_t live = 0;
  for (const auto& entry : stores_)
    live += entry.second.size();
  // Lines beyond the header and one per live record. The test keeps the unsigned subtraction from
  // wrapping on an empty file, where lines_ is 0.
  const std::size_t superseded = lines_ > live + 1 ? lines_ - live - 1 : 0;
  // Both limits must be reached: 2000 lines with 1699 live records leave 300 superseded, enough by
  // number but below the 400 that the share asks for.
  if (!force &&
      (superseded < kCompactMinSuperseded ||
       static_cast<double>(superseded) < kCompactMinShare * static_cast<double>(lines_))) {
    return nullptr;
  }
  // Texts are shared, not copied: the snapshot costs a key and a pointer per record.
  std::vector<DatabaseCompaction::StoreRecords> snapshot;
  for (const auto& [store, records] : stores_) {
    DatabaseCompaction::StoreRecords& copy = snapshot.emplace_back();
    copy.store = store;
    copy.records.reserve(records.size());
    for (const auto& [key, record] : records)
      copy.records.push_back({key, record.text});
  }
  auto compaction =
      std::make_shared<DatabaseCompaction>(path_, codec_, encodeHeader(), std::move(snapshot));
  compaction_ = compaction;
  return compaction;
}

void Database::finishCompaction(DatabaseCompaction& compaction) {
  if (compaction_.lock().get() != &compaction)
    throw std::logic_error("database " + path_.string() + ": not its compaction under way");
  // Comes before the members change: if it throws, the database keeps its old descriptor and
  // counters.
  const DatabaseCompaction::Renamed renamed = compaction.rename();
  compaction_.reset();
  ::close(fd_);
  fd_ = renamed.fd;
  validBytes_ = renamed.bytes;
  lines_ = renamed.lines;
  // Both flags described the tail of the old file, which is no longer in use.
  dropTornTail_ = false;
  lineFeedMissing_ = false;
  // Syncing the folder makes the rename itself durable. A bare file name has an empty parent path,
  // hence the current folder.
  syncFolder(path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path());
}

namespace {

DatabaseError compactionFailed(const std::exception& error) {
  return DatabaseError(std::string("compaction failed: ") + error.what());
}

}  // namespace

// Blocks until the new file is in place. False means that too little was superseded or that
// another compaction is under way.
bool Database::compact(bool force) {
  try {
    const auto compaction = beginCompaction(force);
    if (!compaction)
      return false;
    compaction->writeSnapshot();
    finishCompaction(*compaction);
  } catch (const std::exception& e) {
    throw compactionFailed(e);
  }
  return true;
}

// Takes the snapshot and swaps the files on the calling side; just the writing of the snapshot
// goes through runBlocking, so commits can happen in between.
Task<bool> Database::compactInBackground(bool force) {
  std::shared_ptr<DatabaseCompaction> compaction;
  try {
    compaction = beginCompaction(force);
  } catch (const std::exception& e) {
    throw compactionFailed(e);
  }
  if (!compaction)
    co_return false;
  // The database owns this list, so its expiry tells that the database was destroyed during the
  // wait.
  const std::weak_ptr<Listeners> alive = listeners_;
  std::exception_ptr failure;
  try {
    // The lambda shares ownership of the compaction and does not touch the database, so the write
    // can finish even if both this coroutine and the database are gone.
    auto writing = runBlocking([compaction] { compaction->writeSnapshot(); });
    co_await std::move(writing);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // Must come before members are used again; a failed write is dropped as well when the database
  // no longer exists.
  if (alive.expired())
    co_return false;
  try {
    if (failure)
      std::rethrow_exception(failure);
    finishCompaction(*compaction);
  } catch (const std::exception& e) {
    throw compactionFailed(e);
  }
  co_return true;
}

DatabaseStats Database::stats() const {
  DatabaseStats stats;
  for (const auto& entry : stores_)
    stats.records += entry.second.size();
  stats.lines = lines_;
  // Counts the good part of the file, so a torn tail not yet cut off is left out.
  stats.bytes = validBytes_;
  return stats;
}

}  // namespace zorv
