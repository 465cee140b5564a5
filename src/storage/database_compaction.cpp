/*
 * Builds a fresh copy of the database beside the live file and swaps it in. writeSnapshot encodes
 * the live records through the codec, while addCommitted only gathers later lines in memory, so
 * the two share no field. rename needs the snapshot written first, then appends the gathered lines
 * and hands the open descriptor to its caller.
 */
#include "storage/database_compaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>
#include <utility>

#include "storage/database.h"
#include "storage/database_file.h"
#include "storage/line_decoder.h"

namespace zorv {
namespace {

// The copy is written in pieces of about this size, so that it is never built whole in memory.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;

}  // namespace

DatabaseCompaction::DatabaseCompaction(std::filesystem::path file,
                                       std::shared_ptr<const LineCodec> codec, std::string header,
                                       std::vector<StoreRecords> snapshot)
    : file_(std::move(file)),
      copy_(compactionPath(file_)),
      codec_(std::move(codec)),
      header_(std::move(header)),
      snapshot_(std::move(snapshot)),
      fd_(openLocked(copy_, O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) {}

// A negative descriptor means rename gave it away and the copy has become the database file;
// otherwise the unfinished copy is deleted.
DatabaseCompaction::~DatabaseCompaction() {
  if (fd_ < 0)
    return;
  ::close(fd_);
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove(copy_, ignored);
}

void DatabaseCompaction::writeSnapshot() {
  const std::string where = copy_.string();
  std::string data = header_;
  data.push_back('\n');
  // Starts at one for the header, so three records give four lines.
  lines_ = 1;
  const auto flush = [&] {
    writeAll(fd_, data, where);
    written_ += data.size();
    data.clear();
  };
  std::string text;
  for (const StoreRecords& store : snapshot_) {
    for (const Record& record : store.records) {
      text.clear();
      appendLineHead(text, store.store, record.key);
      text.append(R"(,"value":)").append(*record.text).push_back('}');
      data.append(codec_->encode(text)).push_back('\n');
      ++lines_;
      if (data.size() >= kWriteBytes)
        flush();
    }
  }
  // Writes what stayed below kWriteBytes; with no records that is the header alone.
  flush();
  syncFile(fd_, where);
  // The texts may be let go now; the copy holds them.
  snapshot_.clear();
  snapshotWritten_ = true;
}

void DatabaseCompaction::addCommitted(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    committed_.append(line).push_back('\n');
  committedLines_ += lines.size();
}

DatabaseCompaction::Renamed DatabaseCompaction::rename() {
  if (!snapshotWritten_)
    throw std::logic_error("compaction renamed before its snapshot was written");
  const std::string where = copy_.string();
  // These lines are synced before the rename, so a crash cannot leave the database's name on a
  // copy that lacks them.
  if (!committed_.empty()) {
    writeAll(fd_, committed_, where);
    syncFile(fd_, where);
  }
  std::error_code error;
  std::filesystem::rename(copy_, file_, error);
  if (error)
    throw DatabaseError("cannot rename " + where + ": " + error.message());
  Renamed renamed{.fd = std::exchange(fd_, -1),
                  .bytes = written_ + committed_.size(),
                  .lines = lines_ + committedLines_};
  return renamed;
}

}  // namespace zorv
