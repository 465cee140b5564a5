// Crashes in the middle of a write or a compaction must never cost an acknowledged record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "storage/aes_db_codec.h"
#include "storage/database.h"
#include "storage/database_compaction.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

std::shared_ptr<const LineCodec> codec() {
  return std::make_shared<AesDbCodec>("crash-secret");
}

Json record(int i) {
  return Json{{"i", i}, {"text", std::string(static_cast<std::size_t>(i % 50), 'x')}};
}

TEST(DatabaseCrashTest, EveryCutOfTheLastLineKeepsAllEarlierRecords) {
  TempDir dir;
  const auto path = dir / "drops.db";
  {
    auto db = Database::open(path, codec(), {"drops"});
    db->put("drops", "a", record(1));
    db->put("drops", "b", record(2));
  }
  const std::string before = readFileBytes(path);
  {
    auto db = Database::open(path, codec(), {"drops"});
    db->put("drops", "c", record(3));
  }
  const std::string full = readFileBytes(path);
  // Every length from "nothing of the last line" to "all of it but the line feed", then the
  // whole line with its line feed damaged. Only a line that decodes whole is kept.
  std::vector<std::string> files;
  for (std::size_t cut = before.size(); cut < full.size(); ++cut)
    files.push_back(full.substr(0, cut));
  files.push_back(full.substr(0, full.size() - 1) + "\r");
  for (const std::string& file : files) {
    const bool whole = file.size() + 1 >= full.size();
    const auto at = "at " + std::to_string(file.size()) + (whole ? " (whole)" : "");
    writeFileBytes(path, file);
    {
      auto db = Database::open(path, codec(), {"drops"});
      EXPECT_EQ(db->get("drops", "a"), record(1)) << at;
      EXPECT_EQ(db->get("drops", "b"), record(2)) << at;
      EXPECT_EQ(db->contains("drops", "c"), whole) << at;
      EXPECT_EQ(readFileBytes(path), file) << at << ": opening must not write";
      db->put("drops", "d", record(4));  // the next write repairs the tail
    }
    auto db = Database::open(path, codec(), {"drops"});
    const std::vector<std::string> kept = whole ? std::vector<std::string>{"a", "b", "c", "d"}
                                                : std::vector<std::string>{"a", "b", "d"};
    EXPECT_EQ(db->keys("drops"), kept) << at;
  }
}

TEST(DatabaseCrashTest, CompactionRemovesAnIncompleteTail) {
  TempDir dir;
  const auto path = dir / "drops.db";
  Database::open(path, codec(), {"drops"})->put("drops", "a", record(1));
  writeFileBytes(path, readFileBytes(path) + "AES_ENC:abc");
  auto db = Database::open(path, codec(), {"drops"});
  EXPECT_TRUE(db->compact(true));
  EXPECT_EQ(readFileBytes(path).back(), '\n');
  EXPECT_EQ(db->stats().lines, 2u);
}

enum class Compacting { no, atOnce, whileWriting };

// A child process writes (and, when asked, compacts) and reports each acknowledged write through
// a pipe; it is killed at some point, and every reported record must be in the file. Compacting
// while writing, the writes go on between the compaction's snapshot, the writing of its copy and
// the rename.
void killWriterAndCheck(Compacting compacting, int acknowledgementsBeforeKill) {
  TempDir dir;
  const auto path = dir / "drops.db";
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    auto db = Database::open(path, codec(), {"drops"});
    std::shared_ptr<DatabaseCompaction> compaction;
    for (int i = 0;; ++i) {
      db->put("drops", "k" + std::to_string(i % 700), record(i));
      if (compacting == Compacting::atOnce && i % 50 == 0)
        db->compact(true);
      if (compacting == Compacting::whileWriting) {
        if (i % 50 == 0)
          compaction = db->beginCompaction(true);
        else if (i % 50 == 20)
          compaction->writeSnapshot();
        else if (i % 50 == 40)
          db->finishCompaction(*compaction);
      }
      if (::write(channel[1], &i, sizeof i) != sizeof i)
        ::_exit(1);
    }
  }
  ::close(channel[1]);
  int last = -1;
  for (int received = 0; received < acknowledgementsBeforeKill; ++received) {
    ASSERT_EQ(::read(channel[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(channel[0]);

  auto db = Database::open(path, codec(), {"drops"});
  // The newest acknowledged write of every key is there (a later, unacknowledged one may be too).
  for (int i = std::max(0, last - 699); i <= last; ++i) {
    const auto value = db->get("drops", "k" + std::to_string(i % 700));
    ASSERT_TRUE(value) << "write " << i << " lost";
    EXPECT_GE((*value)["i"].get<int>(), i) << "write " << i << " lost";
  }
}

TEST(DatabaseCrashTest, KilledInTheMiddleOfWrites) {
  for (const int kill : {1, 37, 900})
    killWriterAndCheck(Compacting::no, kill);
}

TEST(DatabaseCrashTest, KilledInTheMiddleOfCompactions) {
  for (const int kill : {51, 260, 1203})
    killWriterAndCheck(Compacting::atOnce, kill);
}

TEST(DatabaseCrashTest, KilledWhileWritingDuringCompactions) {
  for (const int kill : {15, 30, 45, 262, 1227})
    killWriterAndCheck(Compacting::whileWriting, kill);
}

}  // namespace
}  // namespace zorv
