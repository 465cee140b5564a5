// Crashes in the middle of a write or a compaction must never cost an acknowledged record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "storage/aes_db_codec.h"
#include "storage/database.h"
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
    auto db = Database::open(path, codec());
    db->put("drops", "a", record(1));
    db->put("drops", "b", record(2));
  }
  const std::string before = readFileBytes(path);
  {
    auto db = Database::open(path, codec());
    db->put("drops", "c", record(3));
  }
  const std::string full = readFileBytes(path);
  // Every length from "nothing of the last line" to "all of it but the line feed".
  for (std::size_t cut = before.size(); cut < full.size(); ++cut) {
    writeFileBytes(path, full.substr(0, cut));
    {
      auto db = Database::open(path, codec());
      EXPECT_EQ(db->get("drops", "a"), record(1)) << "cut at " << cut;
      EXPECT_EQ(db->get("drops", "b"), record(2)) << "cut at " << cut;
      EXPECT_FALSE(db->contains("drops", "c")) << "cut at " << cut;
      db->put("drops", "d", record(4));  // the next write repairs the tail
    }
    auto db = Database::open(path, codec());
    EXPECT_EQ(db->keys("drops"), (std::vector<std::string>{"a", "b", "d"})) << "cut at " << cut;
  }
}

TEST(DatabaseCrashTest, CompactionRemovesAnIncompleteTail) {
  TempDir dir;
  const auto path = dir / "drops.db";
  Database::open(path, codec())->put("drops", "a", record(1));
  writeFileBytes(path, readFileBytes(path) + "AES_ENC:abc");
  auto db = Database::open(path, codec());
  EXPECT_TRUE(db->compact(true));
  EXPECT_EQ(readFileBytes(path).back(), '\n');
  EXPECT_EQ(db->stats().lines, 2u);
}

// A child process writes (and, when asked, compacts) and reports each acknowledged write through
// a pipe; it is killed at some point, and every reported record must be in the file.
void killWriterAndCheck(bool compacting, int acknowledgementsBeforeKill) {
  TempDir dir;
  const auto path = dir / "drops.db";
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    auto db = Database::open(path, codec());
    for (int i = 0;; ++i) {
      db->put("drops", "k" + std::to_string(i % 700), record(i));
      if (compacting && i % 50 == 0)
        db->compact(true);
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

  auto db = Database::open(path, codec());
  // The newest acknowledged write of every key is there (a later, unacknowledged one may be too).
  for (int i = std::max(0, last - 699); i <= last; ++i) {
    const auto value = db->get("drops", "k" + std::to_string(i % 700));
    ASSERT_TRUE(value) << "write " << i << " lost";
    EXPECT_GE((*value)["i"].get<int>(), i) << "write " << i << " lost";
  }
}

TEST(DatabaseCrashTest, KilledInTheMiddleOfWrites) {
  for (const int kill : {1, 37, 900})
    killWriterAndCheck(false, kill);
}

TEST(DatabaseCrashTest, KilledInTheMiddleOfCompactions) {
  for (const int kill : {51, 260, 1203})
    killWriterAndCheck(true, kill);
}

}  // namespace
}  // namespace zorv
