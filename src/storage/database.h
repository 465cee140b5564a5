#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/json.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/field_paths.h"
#include "storage/finder.h"
#include "storage/line_codec.h"
#include "storage/record_change.h"
#include "storage/record_index.h"
#include "storage/record_view.h"

namespace zorv {

// A database file that cannot be opened or written. The message names the file.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message) : std::runtime_error(message) {}
};

class DatabaseCompaction;

struct DatabaseStats {
  std::size_t records = 0;  // live records of all stores
  std::size_t lines = 0;    // lines in the file, header included
  std::uintmax_t bytes = 0;
};

// An append-only log of record changes, one encoded line each, served from memory. Every write
// is flushed and synced before it returns; compaction rewrites the file beside the old one and
// renames it over, so a crash never leaves a half-written database.
class Database {
 public:
  using ChangeListener = std::function<void(const ChangeBatch&)>;

  // Opens the file of the named stores, creating it (and its folder) when missing; opening never
  // writes to it. Throws DatabaseError, leaving the file exactly as it was, for a file without
  // a readable header, written with another codec or key, or with a damaged line before the
  // last one; a line of a store the file does not hold is damaged. A last line that does not
  // decode (a write cut short) is dropped by the next write.
  static std::unique_ptr<Database> open(std::filesystem::path path,
                                        std::shared_ptr<const LineCodec> codec,
                                        const std::vector<std::string>& stores);
  // The same for a file that must exist already: a missing one is a DatabaseError, and neither
  // it nor its folder is created.
  static std::unique_ptr<Database> openExisting(std::filesystem::path path,
                                                std::shared_ptr<const LineCodec> codec,
                                                const std::vector<std::string>& stores);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::filesystem::path& path() const { return path_; }

  std::optional<Json> get(std::string_view store, std::string_view key) const;
  bool contains(std::string_view store, std::string_view key) const;
  // Writes the value under the key, replacing what is there; std::invalid_argument for a store
  // the file does not hold. Records are JSON objects (only
  // their fields are indexed); a settings box keeps texts.
  void put(std::string_view store, const std::string& key, const Json& value);
  // Writes several records as one batch (one listener call). Records handed over are not copied.
  void putAll(std::string_view store, std::vector<std::pair<std::string, Json>> records);
  // Removes the record; false when there was none.
  bool remove(std::string_view store, const std::string& key);
  void clear(std::string_view store);

  std::size_t count(std::string_view store) const;
  // Keys in ascending order.
  std::vector<std::string> keys(std::string_view store) const;
  // Keys of the records that the finder keeps, in its order.
  std::vector<std::string> findKeys(std::string_view store, const Finder& finder) const;
  // The record under the key, without parsing; valid until the next write. None when missing.
  std::optional<RecordView> view(std::string_view store, std::string_view key) const;
  // Visits every record of the store in key order, without parsing.
  void forEach(std::string_view store, const std::function<void(const RecordView&)>& visit) const;

  // The listener hears every committed batch of the store until the subscription ends.
  [[nodiscard]] Subscription listen(std::string_view store, ChangeListener listener);

  // Rewrites the file without superseded lines. Unless forced, only when enough lines are
  // superseded to be worth it. Gives whether it ran.
  bool compact(bool force = false);
  // The same with the long part on a worker thread, while the loop goes on reading and writing;
  // what is written meanwhile goes into the new file too. Gives false as well when a compaction
  // is under way already, or when the database went before it ended (the file then stays as it
  // was).
  Task<bool> compactInBackground(bool force = false);
  // Compaction in steps, for the two above and for tests: a snapshot of the live records (none
  // when compaction is not worth it or under way); then, on any thread, the snapshot's
  // writeSnapshot(); then, back here, the copy takes the lines committed meanwhile and replaces
  // the file. Throw DatabaseError; a compaction dropped unfinished leaves the file as it was.
  std::shared_ptr<DatabaseCompaction> beginCompaction(bool force = false);
  void finishCompaction(DatabaseCompaction& compaction);
  DatabaseStats stats() const;

 private:
  using Records = std::map<std::string, StoredRecord, std::less<>>;
  struct Listeners;

  Database(std::filesystem::path path, std::shared_ptr<const LineCodec> codec,
           const std::vector<std::string>& stores);
  void load(bool create);
  void checkHeader(std::string_view line) const;
  bool isHeader(std::string_view line) const;
  // Reads the bytes after the last line feed: the header when it is the first line.
  void readTail(std::string_view tail, bool isFirst);
  void fileLine(std::string_view store, std::string key, std::optional<StoredRecord> record);
  void appendLines(const std::vector<std::string>& lines);
  void commit(std::string_view store,
              std::vector<std::pair<std::string, std::optional<Json>>> writes);
  const Records* findStore(std::string_view store) const;
  // The stored key and record, or null.
  const Records::value_type* findRecord(std::string_view store, std::string_view key) const;
  std::string encodeHeader() const;

  std::filesystem::path path_;
  std::shared_ptr<const LineCodec> codec_;
  FieldPaths paths_;
  RecordIndex index_{paths_};
  int fd_ = -1;
  std::map<std::string, Records, std::less<>> stores_;
  std::size_t lines_ = 0;
  std::uint64_t nextRevision_ = 1;
  bool dropTornTail_ = false;     // truncate to validBytes_ before the next write
  bool lineFeedMissing_ = false;  // the last line kept lacks its line feed
  std::uintmax_t validBytes_ = 0;
  std::shared_ptr<Listeners> listeners_;
  std::weak_ptr<DatabaseCompaction> compaction_;  // the one under way
};

}  // namespace zorv
