#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/line_codec.h"

namespace zorv {

// A compaction under way: a snapshot of the live records, written beside the database file, and
// the lines the database committed since the snapshot, appended after it before the copy is
// renamed over the file. Writing the snapshot, the long part, touches nothing else, so it may run
// on any thread while the database goes on serving writes. Dropped unfinished, it removes its
// copy and the file stays as it was.
class DatabaseCompaction {
 public:
  struct Record {
    std::string key;
    std::shared_ptr<const std::string> text;  // the record's JSON text
  };
  struct StoreRecords {
    std::string store;
    std::vector<Record> records;
  };
  // The copy, once renamed over the file: open, and the database's from now on.
  struct Renamed {
    int fd = -1;
    std::uintmax_t bytes = 0;
    std::size_t lines = 0;  // header included
  };

  // Creates and locks the copy beside `file`; throws DatabaseError.
  DatabaseCompaction(std::filesystem::path file, std::shared_ptr<const LineCodec> codec,
                     std::string header, std::vector<StoreRecords> snapshot);
  ~DatabaseCompaction();
  DatabaseCompaction(const DatabaseCompaction&) = delete;
  DatabaseCompaction& operator=(const DatabaseCompaction&) = delete;

  // Encodes the header and the snapshot into the copy, in pieces, and syncs it.
  void writeSnapshot();
  // Encoded lines the database committed after the snapshot, in their order.
  void addCommitted(const std::vector<std::string>& lines);
  // After writeSnapshot: appends the committed lines, syncs the copy and renames it over the
  // file. The folder is not synced yet.
  Renamed rename();

 private:
  std::filesystem::path file_;
  std::filesystem::path copy_;
  std::shared_ptr<const LineCodec> codec_;
  std::string header_;
  std::vector<StoreRecords> snapshot_;
  std::string committed_;
  std::size_t committedLines_ = 0;
  int fd_ = -1;
  std::uintmax_t written_ = 0;
  std::size_t lines_ = 0;
  bool snapshotWritten_ = false;
};

}  // namespace zorv
