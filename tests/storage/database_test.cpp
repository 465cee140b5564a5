/*
 * Drives the encrypted, line-based database through its public calls and checks both the values it
 * returns and the bytes it leaves on disk. Most tests write through one Database, let it go, and
 * open the same path again, so what they then read can only have come from the file. A second open
 * of a file is refused while the first object lives, which is why inner blocks, temporaries and
 * db.reset() come before a reopening. The tests move from plain reads and writes through damaged
 * files, listeners and finders to compaction, run in one call, in separate steps or in the
 * background. Helpers here build codecs with the same secret and split the file into lines, so
 * that expected line counts can be worked out by hand.
 */
#include "storage/database.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/scheduler.h"
#include "runtime/spawn.h"
#include "storage/aes_db_codec.h"
#include "storage/database_compaction.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

constexpr const char* kSecret = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";

// Builds a new codec on each call. Lines encoded by one instance must decode in another made with
// the same secret, because reopening and the hand-built files both depend on it.
std::shared_ptr<const LineCodec> codec(const std::string& secret = kSecret) {
  return std::make_shared<AesDbCodec>(secret);
}

// Splits the file at line feeds. A final line feed adds no empty entry and a last line without one
// still counts, so "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> fileLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  const std::string bytes = readFileBytes(path);
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    // When no line feed is left, end is npos and end - start exceeds what remains; substr cuts
    // that down to the end of the bytes.
    lines.push_back(bytes.substr(start, end - start));
    start = end == std::string::npos ? bytes.size() : end + 1;
  }
  return lines;
}

// Gives each test its own directory and one database path in it. Both stores are named at every
// open, as writing to a store that was not named is refused.
class DatabaseTest : public ::testing::Test {
 protected:
  std::unique_ptr<Database> open() { return Database::open(path_, codec(), {"drops", "flows"}); }

  TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it. The subdirectory and the non-ASCII
  // file name make the fixture's tests cover such paths as well.
  std::filesystem::path path_ = dir_ / "nested/Заметки.db";
};

TEST_F(DatabaseTest, RecordsSurviveReopeningInTheirStores) {
  {
    auto db = open();
    // Written before "a" so that the expected {"a", "b"} below shows key order and not the order
    // of writing.
    db->put("drops", "b", Json{{"title", "Второй"}, {"n", 2}});
    db->put("drops", "a", Json{{"title", "first"}, {"tags", {"x", "y"}}});
    db->put("flows", "a", Json{{"title", "a flow"}});
    db->put("drops", "c", Json{{"title", "gone"}});
    EXPECT_TRUE(db->remove("drops", "c"));
    EXPECT_FALSE(db->remove("drops", "never"));
    // A put replaces the whole value and merges nothing: the field "n" from the first write must
    // be gone after reopening.
    db->put("drops", "b", Json{{"title", "Второй, changed"}});
  }
  auto db = open();
  EXPECT_EQ(db->keys("drops"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(db->get("drops", "a"), (Json{{"title", "first"}, {"tags", {"x", "y"}}}));
  EXPECT_EQ(db->get("drops", "b"), (Json{{"title", "Второй, changed"}}));
  EXPECT_EQ(db->get("flows", "a"), (Json{{"title", "a flow"}}));
  EXPECT_FALSE(db->get("drops", "c"));
  EXPECT_EQ(db->count("drops"), 2u);

  db->clear("drops");
  EXPECT_EQ(db->count("drops"), 0u);
  EXPECT_EQ(db->count("flows"), 1u);
  // Closes the file first, since the next line opens it again; the count of 0 then shows that the
  // clearing itself was written to disk.
  db.reset();
  EXPECT_EQ(open()->count("drops"), 0u);
}

TEST_F(DatabaseTest, KeyOrderOfValuesIsKept) {
  // The members are deliberately not in alphabetical order, so a store that sorted them would give
  // a different dump. Comparing the dumped text makes order count.
  const Json value = Json::parse(R"({"z":1,"a":{"y":true,"b":null},"m":[1,"two",3.5]})");
  // The temporary Database is destroyed at the end of this statement, which frees the file for the
  // open in the next one.
  open()->put("drops", "k", value);
  EXPECT_EQ(open()->get("drops", "k")->dump(), value.dump());
}

TEST_F(DatabaseTest, EveryLineIsEncryptedAndNoTextIsInTheClear) {
  auto db = open();
  db->put("drops", "id-1", Json{{"title", "my secret diary"}});
  // The same record again, so that two lines hold equal plain text and can be compared with each
  // other below.
  db->put("drops", "id-1", Json{{"title", "my secret diary"}});
  const std::string bytes = readFileBytes(path_);
  EXPECT_EQ(bytes.find("secret diary"), std::string::npos);
  EXPECT_EQ(bytes.find("id-1"), std::string::npos);
  const auto lines = fileLines(path_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("AES_ENC:", 0), 0u);
  EXPECT_NE(lines[1], lines[2]) << "equal records must give different lines";
}

TEST_F(DatabaseTest, WrongKeyIsRefusedAndTheFileIsLeftAlone) {
  open()->put("drops", "a", Json{{"title", "x"}});
  const std::string before = readFileBytes(path_);
  try {
    Database::open(path_, codec("another secret"), {"drops", "flows"});
    // Reached only if the open succeeded. FAIL returns from the test, so the checks in the handler
    // cannot be skipped unnoticed.
    FAIL() << "a wrong key must be refused";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("wrong key"), std::string::npos) << e.what();
  }
  // A refused open must leave the bytes as they were, so the right key still opens the file
  // afterwards.
  EXPECT_EQ(readFileBytes(path_), before);
  EXPECT_EQ(open()->get("drops", "a"), (Json{{"title", "x"}}));
}

TEST_F(DatabaseTest, DamagedLinesBeforeTheLastAreRefusedWithoutTouchingTheFile) {
  {
    auto db = open();
    db->put("drops", "a", Json{{"title", "one"}});
    db->put("drops", "b", Json{{"title", "two"}});
  }
  const std::string good = readFileBytes(path_);
  const auto lines = fileLines(path_);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[lines[0].size() + 20] = flipped[lines[0].size() + 20] == 'A' ? 'B' : 'A';
  // The first three cases keep a whole line after the bad one. That sets them apart from a torn
  // last line, which opening tolerates: damage with a record behind it cannot come from an
  // interrupted final write.
  const std::vector<Case> cases = {
      {"flipped byte in line 2", flipped},
      {"plain garbage line", lines[0] + "\nnot a record\n" + lines[2] + "\n"},
      {"valid JSON that is no record", lines[0] + "\n{\"key\":1}\n" + lines[2] + "\n"},
      {"unknown header", "{\"format\":\"other\"}\n" + lines[1] + "\n"},
      {"not a database", "hello world\n"},
  };
  for (const Case& c : cases) {
    writeFileBytes(path_, c.bytes);
    EXPECT_THROW(open(), DatabaseError) << c.name;
    EXPECT_EQ(readFileBytes(path_), c.bytes) << c.name;
  }
}

// Hostile files, built from a valid one. Each is either refused with an error that names the
// file, or opened with every whole record; opening never changes a byte.
TEST_F(DatabaseTest, HostileFilesAreRefusedOrOpenedWithTheirRecordsAndNeverChanged) {
  {
    auto db = open();
    db->put("drops", "a", Json{{"title", "one"}});
    db->put("flows", "b", Json{{"title", "two"}});
  }
  const auto lines = fileLines(path_);
  ASSERT_EQ(lines.size(), 3u);
  // Taken from a real header, so that a refused case fails because of the field it alters and not
  // because of a wrong codec entry.
  const std::string codecField = Json::parse(lines[0])["codec"].dump();
  // Both arguments are pasted in as raw JSON text, quotes included. This allows spellings that a
  // Json number would normalise or could not hold, such as 1.0 or 2^64 + 1.
  const auto header = [&](const std::string& version,
                          const std::string& format = "\"zorvapp-db\"") {
    return "{\"format\":" + format + ",\"version\":" + version + ",\"codec\":" + codecField + "}";
  };
  const std::string body = lines[1] + "\n" + lines[2] + "\n";
  // A line feed lost to a torn write, or one flipped bit of an IV, can rename a record's store.
  const std::string otherStore = codec()->encode(R"({"store":"dropr","key":"c","value":{}})");
  // The line built above is encoded with the right key, so it decodes without trouble and can be
  // turned down only for its store name. "dropr" differs from "drops" in a single bit: 'r' is 0x72
  // and 's' is 0x73.
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
    std::size_t records;  // of both stores
  };
  // Several versions would pass for 1 after a careless conversion: 1.5 truncates to 1, 4294967297
  // is 2^32 + 1 and wraps to 1 in 32 bits, and 2^64 + 1 does so in 64 bits. At the tail, the line
  // feed decides: an unknown store on a last line that has one is refused, while the same line
  // without it counts as torn and is dropped. A last line of a known store that decodes whole is
  // kept even without its line feed.
  const std::vector<Case> corpus = {
      {"version 1e20", header("1e20") + "\n" + body, false, 0},
      {"version 1.5", header("1.5") + "\n" + body, false, 0},
      {"version 1.0", header("1.0") + "\n" + body, false, 0},
      {"version 4294967297", header("4294967297") + "\n" + body, false, 0},
      {"version 2^64 + 1", header("18446744073709551617") + "\n" + body, false, 0},
      {"version 1e400", header("1e400") + "\n" + body, false, 0},
      {"version as text", header("\"1\"") + "\n" + body, false, 0},
      {"version null", header("null") + "\n" + body, false, 0},
      {"format as number", header("1", "5") + "\n" + body, false, 0},
      {"codec as number",
       std::string(R"({"format":"zorvapp-db","version":1,"codec":5})") + "\n" + body, false, 0},
      {"header is an array", "[1]\n" + body, false, 0},
      {"header nested deeply", std::string(100000, '[') + "\n" + body, false, 0},
      {"no line feed at all", "AES_ENC:abc", false, 0},
      {"torn header", lines[0].substr(0, lines[0].size() / 2), false, 0},
      {"store the file does not hold", lines[0] + "\n" + otherStore + "\n" + body, false, 0},
      {"last line of a store the file does not hold", lines[0] + "\n" + body + otherStore + "\n",
       false, 0},
      {"valid file", lines[0] + "\n" + body, true, 2},
      {"last line feed missing", lines[0] + "\n" + body.substr(0, body.size() - 1), true, 2},
      {"last line feed damaged", lines[0] + "\n" + body.substr(0, body.size() - 1) + "\x7f", true,
       2},
      {"torn last line", lines[0] + "\n" + lines[1] + "\n" + lines[2].substr(0, 30), true, 1},
      {"torn last line of another store", lines[0] + "\n" + body + otherStore, true, 2},
      {"header without its line feed", lines[0], true, 0},
  };
  for (const Case& c : corpus) {
    // Replaces the whole file, as the cases that open append a record to it further down.
    writeFileBytes(path_, c.bytes);
    try {
      // Scoped to the try block, so the file is closed again before the write that follows the
      // checks.
      auto db = open();
      EXPECT_TRUE(c.opens) << c.name << " was opened";
      EXPECT_EQ(db->count("drops") + db->count("flows"), c.records) << c.name;
    } catch (const DatabaseError& e) {
      EXPECT_FALSE(c.opens) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFileBytes(path_), c.bytes) << c.name << ": the file was changed";
    if (!c.opens)
      continue;
    // The next write keeps every whole record.
    open()->put("drops", "z", Json{{"title", "later"}});
    // Reopening shows that the write dealt with the tail first. Had the new line been joined to a
    // torn one, the count would fall short of c.records + 1.
    auto db = open();
    EXPECT_EQ(db->count("drops") + db->count("flows"), c.records + 1) << c.name;
  }
}

TEST_F(DatabaseTest, WritingToAStoreTheFileDoesNotHoldIsRefusedBeforeAnythingIsWritten) {
  auto db = open();
  db->put("drops", "a", Json{{"title", "one"}});
  const std::string before = readFileBytes(path_);
  // Naming an unknown store is an error of the caller, reported as std::invalid_argument and not
  // as DatabaseError. Asking whether such a store contains a key just answers false.
  EXPECT_THROW(db->put("notes", "a", Json{{"title", "lost"}}), std::invalid_argument);
  EXPECT_EQ(readFileBytes(path_), before);
  EXPECT_FALSE(db->contains("notes", "a"));
}

TEST_F(DatabaseTest, ASecondOpenOfTheSameFileIsRefused) {
  auto db = open();
  // The first object is still alive here; two writers would each append without knowing of the
  // other's lines.
  EXPECT_THROW(open(), DatabaseError);
}

TEST_F(DatabaseTest, ListenersHearEachCommittedBatchWithOldAndNewValues) {
  auto db = open();
  std::vector<ChangeBatch> heard;
  // The callback stores into heard by reference. No scheduler runs before heard is checked, so
  // listeners have to be called within the writing call itself.
  auto subscription =
      db->listen("drops", [&](const ChangeBatch& batch) { heard.push_back(batch); });
  db->put("drops", "a", Json{{"v", 1}});
  db->put("drops", "a", Json{{"v", 2}});
  // One putAll is one batch with two changes. With two puts and a remove that makes the 4 batches
  // expected below; the write to "flows" and the one after cancel add none.
  db->putAll("drops", {{"b", Json{{"v", 3}}}, {"c", Json{{"v", 4}}}});
  db->remove("drops", "a");
  db->put("flows", "x", Json{{"v", 5}});  // another store: not heard
  subscription.cancel();
  db->put("drops", "d", Json{{"v", 6}});

  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0][0].key, "a");
  // An empty oldValue means that the key was new; in the last batch an empty newValue means that
  // it was removed.
  EXPECT_FALSE(heard[0][0].oldValue);
  EXPECT_EQ(heard[0][0].newValue, (Json{{"v", 1}}));
  EXPECT_EQ(heard[1][0].oldValue, (Json{{"v", 1}}));
  EXPECT_EQ(heard[1][0].newValue, (Json{{"v", 2}}));
  ASSERT_EQ(heard[2].size(), 2u);
  EXPECT_EQ(heard[2][1].key, "c");
  EXPECT_EQ(heard[3][0].oldValue, (Json{{"v", 2}}));
  EXPECT_FALSE(heard[3][0].newValue);
}

TEST_F(DatabaseTest, FindersFilterSortAndPageBeforeAndAfterReopening) {
  {
    auto db = open();
    db->put("drops", "1", Json{{"area", "work"}, {"n", 3}, {"options", {{"blur", true}}}});
    // An explicit null, whereas records 1, 4 and 5 lack the field altogether. The "missing equals
    // null" case expects all four and leaves out just record 3, which has a date.
    db->put("drops", "2", Json{{"area", "home"}, {"n", 1}, {"deletedAt", nullptr}});
    db->put("drops", "3", Json{{"area", "work"}, {"n", 2}, {"deletedAt", "2025-01-01"}});
    db->put("drops", "4", Json{{"area", "work"}, {"tags", {"a", "b"}}});
    db->put("drops", "5", Json{{"area", "art"}, {"n", 2}});
  }
  for (int round = 0; round < 2; ++round) {
    // Closed at the end of the round, so the second round builds its view of the records from the
    // file once more.
    auto db = open();
    struct Case {
      const char* name;
      Finder finder;
      std::vector<std::string> keys;
    };
    // For the orders by "n" the records hold 1:3, 2:1, 3:2, 5:2, and 4 has none. Ascending gives
    // 4, 2, 3, 5, 1. Descending moves the null to the end but keeps the tie between 3 and 5 in
    // ascending key order. Offset and limit apply after sorting: skipping 4 and taking two leaves
    // 2 and 3.
    const std::vector<Case> cases = {
        {"all in key order", Finder{}, {"1", "2", "3", "4", "5"}},
        {"equals", Finder{.filter = Filter::equals("area", "work")}, {"1", "3", "4"}},
        {"nested field", Finder{.filter = Filter::equals("options.blur", true)}, {"1"}},
        {"missing equals null",
         Finder{.filter = Filter::equals("deletedAt", nullptr)},
         {"1", "2", "4", "5"}},
        {"text list",
         Finder{.filter = Filter::equals("tags", std::vector<std::string>{"a", "b"})},
         {"4"}},
        {"any of",
         Finder{.filter =
                    Filter::anyOf({Filter::equals("area", "home"), Filter::equals("area", "art")})},
         {"2", "5"}},
        {"custom",
         Finder{.filter = Filter::custom([](const Json& j) { return j.contains("tags"); })},
         {"4"}},
        {"ascending, nulls first, ties by key",
         Finder{.sortOrders = {{.path = "n"}}},
         {"4", "2", "3", "5", "1"}},
        {"descending",
         Finder{.sortOrders = {{.path = "n", .ascending = false}}},
         {"1", "3", "5", "2", "4"}},
        {"nulls last",
         Finder{.sortOrders = {{.path = "n", .nullsLast = true}}},
         {"2", "3", "5", "1", "4"}},
        {"two orders",
         Finder{.sortOrders = {{.path = "area"}, {.path = "n", .ascending = false}}},
         {"5", "2", "1", "3", "4"}},
        {"offset and limit",
         Finder{.sortOrders = {{.path = "n"}}, .offset = 1, .limit = 2},
         {"2", "3"}},
        {"offset past the end", Finder{.offset = 9}, {}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(db->findKeys("drops", c.finder), c.keys) << c.name << " (round " << round << ")";
    }
  }
}

TEST_F(DatabaseTest, CompactionRewritesOnlyWhenWorthItUnlessForced) {
  auto db = open();
  for (int i = 0; i < 10; ++i)
    db->put("drops", "k" + std::to_string(i), Json{{"i", i}});
  for (int i = 0; i < 20; ++i)
    db->put("drops", "k0", Json{{"i", i}});
  // The file has 1 header, 10 first writes and 20 overwrites, 31 lines in all. The 20 outdated
  // ones are too few to be worth a rewrite, so nothing may change.
  EXPECT_FALSE(db->compact());
  EXPECT_EQ(db->stats().lines, 31u);

  for (int i = 0; i < 400; ++i)
    db->put("drops", "k1", Json{{"i", i}});
  // A removal also appends a line, and neither it nor the record it cancels may reach the
  // compacted file: 9 live records and the header make 10 lines.
  db->remove("drops", "k2");
  EXPECT_TRUE(db->compact());
  EXPECT_EQ(db->stats().lines, 10u);
  EXPECT_EQ(fileLines(path_).size(), 10u);
  // The size is tracked by the database itself, so it has to be set anew when the file is
  // replaced.
  EXPECT_EQ(db->stats().bytes, readFileBytes(path_).size());

  // Forced, it rewrites even right after a compaction, when there is nothing left to drop.
  EXPECT_TRUE(db->compact(true));
  db->put("drops", "after", Json{{"i", -1}});  // writes go to the new file
  db.reset();
  db = open();
  EXPECT_EQ(db->count("drops"), 10u);
  EXPECT_EQ(db->get("drops", "k1"), (Json{{"i", 399}}));
  EXPECT_EQ(db->get("drops", "after"), (Json{{"i", -1}}));
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".compact"));
}

// Lines committed while a compaction writes its copy go into the copy too, after the snapshot.
TEST_F(DatabaseTest, WritesDuringACompactionReachTheNewFile) {
  auto db = open();
  for (int i = 0; i < 400; ++i)
    db->put("drops", "k" + std::to_string(i % 4), Json{{"i", i}});
  // 400 writes to 4 keys leave enough outdated lines for an unforced start. The snapshot is fixed
  // at this call, not when it is written out, so it holds the old k0 and k1.
  const auto compaction = db->beginCompaction();
  ASSERT_NE(compaction, nullptr);
  EXPECT_EQ(db->beginCompaction(true), nullptr) << "one at a time";
  // Committed between the start and the writing of the snapshot. Its line must come after the
  // snapshot's k0 in the new file, because the later line wins on reading.
  db->put("drops", "k0", Json{{"i", "before the snapshot is written"}});
  db->remove("drops", "k1");
  compaction->writeSnapshot();
  db->put("flows", "f", Json{{"i", "after"}});
  db->putAll("drops", {{"k2", Json{{"i", "batch"}}}, {"k9", Json{{"i", "new"}}}});
  // From here on the database writes to the new file; until then the old one stays the valid copy.
  db->finishCompaction(*compaction);
  // Four records, then the five committed lines, after the header.
  EXPECT_EQ(fileLines(path_).size(), 10u);
  EXPECT_EQ(db->stats().lines, 10u);
  EXPECT_EQ(db->stats().bytes, readFileBytes(path_).size());
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".compact"));
  db->put("drops", "k3", Json{{"i", "on the new file"}});

  const std::map<std::string, Json> expected{{"k0", Json{{"i", "before the snapshot is written"}}},
                                             {"k2", Json{{"i", "batch"}}},
                                             {"k3", Json{{"i", "on the new file"}}},
                                             {"k9", Json{{"i", "new"}}}};
  // The first pass checks the records as the open database sees them, the second what the new file
  // alone gives back.
  for (const bool reopened : {false, true}) {
    if (reopened) {
      db.reset();
      db = open();
    }
    EXPECT_EQ(db->keys("drops"), (std::vector<std::string>{"k0", "k2", "k3", "k9"})) << reopened;
    for (const auto& [key, value] : expected)
      EXPECT_EQ(db->get("drops", key), value) << key << " " << reopened;
    EXPECT_EQ(db->get("flows", "f"), (Json{{"i", "after"}})) << reopened;
  }
}

TEST_F(DatabaseTest, ACompactionDroppedUnfinishedLeavesTheFileAsItWas) {
  auto db = open();
  for (int i = 0; i < 400; ++i)
    db->put("drops", "k" + std::to_string(i % 4), Json{{"i", i}});
  // Drops a compaction once before and once after its copy is written. The second beginCompaction
  // also shows that dropping the first made room for another.
  for (const bool written : {false, true}) {
    const std::string before = readFileBytes(path_);
    {
      const auto compaction = db->beginCompaction();
      ASSERT_NE(compaction, nullptr);
      if (written)
        compaction->writeSnapshot();
    }
    EXPECT_EQ(readFileBytes(path_), before) << written;
    EXPECT_FALSE(std::filesystem::exists(path_.string() + ".compact")) << written;
  }
  db->put("drops", "k0", Json{{"i", "still written"}});
  EXPECT_TRUE(db->compact());
  db.reset();
  EXPECT_EQ(open()->get("drops", "k0"), (Json{{"i", "still written"}}));
}

// Sets ran when the background compaction has ended, so has_value() tells that it is over and the
// value tells whether it replaced the file. The reference to ran must stay valid until then; db is
// used just to start the call, so it may be closed while this waits.
Task<void> compactInto(Database& db, std::optional<bool>& ran) {
  ran = co_await db.compactInBackground(true);
}

// Off the loop: the loop writes while the worker writes the copy; a database closed meanwhile
// keeps its file as it was.
TEST_F(DatabaseTest, BackgroundCompactionKeepsWritesAndStopsForAClosedDatabase) {
  auto db = open();
  for (int i = 0; i < 2000; ++i)
    db->put("drops", "k" + std::to_string(i % 500), Json{{"i", i}});
  std::optional<bool> ran;
  spawn(compactInto(*db, ran));
  // Written before the loop gets to run again. Whether this record is in the snapshot or follows
  // it, the new file has the header, 500 keys and this line: 502.
  db->put("drops", "during", Json{{"i", -1}});
  currentScheduler().runUntil([&ran] { return ran.has_value(); });
  EXPECT_EQ(ran, true);
  EXPECT_EQ(fileLines(path_).size(), 502u);
  db.reset();
  db = open();
  EXPECT_EQ(db->count("drops"), 501u);
  EXPECT_EQ(db->get("drops", "during"), (Json{{"i", -1}}));

  const std::string before = readFileBytes(path_);
  // Emptied so that the wait below does not end at once on the first run's result.
  ran.reset();
  spawn(compactInto(*db, ran));
  // Closes the database with the compaction still pending. The task must nevertheless finish and
  // report false, or the wait below would not end.
  db.reset();
  currentScheduler().runUntil([&ran] { return ran.has_value(); });
  EXPECT_EQ(ran, false);
  EXPECT_EQ(readFileBytes(path_), before);
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".compact"));
}

// Files are read a few megabytes at a time and compaction writes in pieces: records must survive
// lines that straddle the pieces, a line longer than a piece, and both at once.
TEST_F(DatabaseTest, FilesOfManyChunksAndHugeLinesRoundTripThroughReopeningAndCompaction) {
  std::map<std::string, Json> expected;
  {
    auto db = open();
    std::vector<std::pair<std::string, Json>> batch;
    for (int i = 0; i < 3000; ++i) {
      const std::string key = "k" + std::to_string(i);
      // Lengths run from 1000 to 1996 characters, so line ends fall at irregular offsets instead
      // of lining up with the pieces.
      expected[key] = Json{{"i", i}, {"text", std::string(1000 + i % 997, 'a' + i % 26)}};
      batch.emplace_back(key, expected[key]);
    }
    db->putAll("drops", batch);
    // 6 << 20 is 6,291,456 characters in a single line. The "area" field lets a finder check that
    // the huge record can still be found.
    expected["huge"] = Json{{"text", std::string(6 << 20, 'h')}, {"area", "work"}};
    db->put("drops", "huge", expected["huge"]);
    // Of the 429 multiples of 7, the 215 even ones are removed and the 214 odd ones shortened.
    // With "huge", 3000 - 215 + 1 = 2786 records remain.
    for (int i = 0; i < 3000; i += 7) {
      const std::string key = "k" + std::to_string(i);
      if (i % 2 == 0) {
        db->remove("drops", key);
        expected.erase(key);
      } else {
        expected[key] = Json{{"i", -i}};
        db->put("drops", key, expected[key]);
      }
    }
  }
  // The first pass reads the appended file and compacts it at its end; the second reads what that
  // compaction wrote.
  for (const bool compacted : {false, true}) {
    auto db = open();
    ASSERT_EQ(db->count("drops"), expected.size()) << compacted;
    for (const auto& [key, value] : expected)
      ASSERT_EQ(db->get("drops", key), value) << key << " " << compacted;
    EXPECT_EQ(db->findKeys("drops", Finder{.filter = Filter::equals("area", "work")}),
              std::vector<std::string>{"huge"});
    EXPECT_EQ(db->stats().bytes, readFileBytes(path_).size());
    if (!compacted) {
      EXPECT_TRUE(db->compact(true));
      EXPECT_EQ(db->stats().bytes, readFileBytes(path_).size());
    }
  }
}

// Lines in layouts this engine does not write itself (member order, spacing, escapes, extra
// members) are still records of the stored form: they open with their values and index, and
// survive rewriting and compaction.
TEST_F(DatabaseTest, LinesOfEveryLayoutOfTheStoredFormOpenAndSurviveRewriting) {
  open()->put("flows", "first", Json{{"v", 0}});
  // Borrows a valid header from a real file; the record written with it is left out of the file
  // built below.
  const std::string header = fileLines(path_).front();
  const std::vector<std::string> texts = {
      R"({"store":"drops","key":"a","value":{"v":1}})",
      R"({"key":"b","store":"drops","value":{"area":"home","n":1}})",
      R"({"store":"drops","key":"c","value":{"t":"x"},"extra":1})",
      R"({ "store" : "drops", "key" : "d", "value" : { "area" : "work", "tags" : [ "x" ] } })",
      R"({"store":"dr\u006fps","key":"e","value":{"options":{"blur":true}}})",
      R"({"store":"drops","key":"ключ \"q\"","value":{"area":"home"}})",
      R"({"store":"drops","key":"a","deleted":true})",
  };
  std::string file = header + "\n";
  for (const std::string& text : texts)
    file += codec()->encode(text) + "\n";
  writeFileBytes(path_, file);
  const std::map<std::string, Json> expected = {
      {"b", Json{{"area", "home"}, {"n", 1}}},        {"c", Json{{"t", "x"}}},
      {"d", Json{{"area", "work"}, {"tags", {"x"}}}}, {"e", Json{{"options", {{"blur", true}}}}},
      {"ключ \"q\"", Json{{"area", "home"}}},
  };
  // Each pass checks the file first and then changes it for the next: the first puts every value
  // again in the engine's own layout, the second compacts.
  for (const char* round : {"as written by hand", "after rewriting", "after compaction"}) {
    auto db = open();
    EXPECT_EQ(db->count("drops"), expected.size()) << round;
    for (const auto& [key, value] : expected)
      EXPECT_EQ(db->get("drops", key), value) << key << ", " << round;
    EXPECT_EQ(db->findKeys("drops", Finder{.filter = Filter::equals("area", "home")}),
              (std::vector<std::string>{"b", "ключ \"q\""}))
        << round;
    EXPECT_EQ(db->findKeys("drops", Finder{.filter = Filter::equals("options.blur", true)}),
              std::vector<std::string>{"e"})
        << round;
    if (std::string(round) == "as written by hand") {
      for (const auto& [key, value] : expected)
        db->put("drops", key, value);
    } else {
      db->compact(true);
    }
  }
}

TEST_F(DatabaseTest, LeftoverOfAnInterruptedCompactionIsIgnored) {
  open()->put("drops", "a", Json{{"v", 1}});
  // The main file is complete until a finished copy takes its place, so the leftover holds nothing
  // that is needed. Opening deletes it without reading records from it.
  writeFileBytes(path_.string() + ".compact", "half a fi");
  auto db = open();
  EXPECT_EQ(db->get("drops", "a"), (Json{{"v", 1}}));
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".compact"));
}

}  // namespace
}  // namespace zorv
