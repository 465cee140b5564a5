/*
 * Checks the generated corpus by writing a smaller one to a temporary folder and reading it back
 * through the drops store. Further tests compare two generators record by record and save and
 * clear the list filter. The tests share a fixture that gives each its own folder and secrets.
 */
#include "corpus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "notes/doc_filter.h"
#include "runtime/main_loop.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"
#include "storage/memory_secret_store.h"

namespace zorv::bench {
namespace {

class CorpusTest : public ::testing::Test {
 protected:
  CorpusTest() {
    // The non-ASCII name also runs the stores on a path that is not plain English.
    char pattern[] = "/tmp/zorv-корпус-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~CorpusTest() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  MemorySecretStore secrets_;
  // Declared after secrets_, which it is built from; members are initialised in this order.
  KeyStorage keys_{secrets_};
};

TEST_F(CorpusTest, WritesTheShapeAskedForAndEveryRecordReadsBackAsADrop) {
  // A tenth of the default corpus with nearly the same share of trash.
  const CorpusShape shape{.drops = 2000, .trashed = 119, .listPercent = 8};
  const CorpusSummary summary = blockOn(writeCorpus(dir_, keys_, shape));

  auto store = blockOn(initStore<DropDoc>(dir_, keys_, getStoreName(DocType::drop)));
  const std::vector<DropDoc> drops = blockOn(store->allDocs());
  ASSERT_EQ(drops.size(), 2000U);
  int trashed = 0;
  int lists = 0;
  bool russian = false;
  bool english = false;
  std::set<std::string> areas;
  for (const DropDoc& drop : drops) {
    trashed += drop.deletedAt ? 1 : 0;
    areas.insert(drop.area);
    if (drop.type == DropType::list) {
      ++lists;
      // The field settings, then the entries.
      ASSERT_TRUE(drop.body.front().contains("title"));
    }
    // The first byte of a UTF-8 Cyrillic letter is at least 0x80, while the English words are
    // plain ASCII.
    russian = russian || static_cast<unsigned char>(drop.title.front()) >= 0x80;
    english = english || static_cast<unsigned char>(drop.title.front()) < 0x80;
  }
  EXPECT_EQ(trashed, 119);
  EXPECT_EQ(lists, 160);
  EXPECT_EQ(areas.size(), 8U);
  EXPECT_TRUE(russian && english);
  EXPECT_EQ(summary.drops, 2000);
  EXPECT_EQ(summary.trashed, 119);
  EXPECT_EQ(summary.lists, 160);
  // About 2.1 KB of JSON per drop: 42 MB for 20,000.
  const double perDrop = static_cast<double>(summary.jsonBytes) / summary.drops;
  // Allows about 150 bytes either side of 2100.
  EXPECT_GT(perDrop, 1950);
  EXPECT_LT(perDrop, 2250);
}

TEST_F(CorpusTest, TheSameSeedGivesTheSameRecords) {
  CorpusGenerator first;
  CorpusGenerator second;
  // Twenty records are enough to reach both special cases: index 8 is trashed and index 12 is a
  // list.
  for (int index = 0; index < 20; ++index)
    ASSERT_EQ(first.drop(index), second.drop(index));
}

TEST_F(CorpusTest, SavesTheAllAreasFilterAndTakesItBack) {
  saveListFilter(dir_, true);
  EXPECT_EQ(DocFilter::fromString(openAppBox(dir_)->get(DocFilter::kSettingsKey), "area").area, "");
  saveListFilter(dir_, false);
  EXPECT_FALSE(openAppBox(dir_)->get(DocFilter::kSettingsKey));
}

}  // namespace
}  // namespace zorv::bench
