/*
 * Checks the tallies of active and trashed records and of tags for each area, first as a full
 * count over the store and then as the state of a cubit. The cubit is filled by fetch and kept up
 * to date by updateAreaCounts, which takes a batch of changes and ignores it, works the new state
 * out from it or reads the store again. Two of the decisions are tested directly as well:
 * affectsAreaCounts tells whether a batch matters, and countsAfter gives a new state only if the
 * batch is enough to find it.
 */
#include "storage/area_counts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/store.h"
#include "storage/store_counts_cubit.h"
#include "storage/update_area_counts.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using Texts = std::vector<std::string>;

constexpr const char* kStore = "drops";

// Builds a complete record that is active and untagged unless told otherwise; a time in deletedAt
// marks it as trashed.
Json drop(const std::string& id, const std::string& area, Json tags = Json::array(),
          Json deletedAt = nullptr) {
  return Json{{"id", id},     {"area", area},           {"title", "t"},
              {"tags", tags}, {"deletedAt", deletedAt}, {"body", Json::array()}};
}

class AreaCountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store<DropDoc>>(
        kStore, Database::open(dir_.path() / "zorvapp_drops.db", std::make_shared<PlainLineCodec>(),
                               {kStore}));
  }
  // Writes straight to the database as JSON, so the tests can store records of odd shapes and the
  // cubit hears of a write only when a test hands it on.
  void put(const std::string& key, const Json& value) { db().put(kStore, key, value); }
  Database& db() { return store_->database(); }
  // The full recount, used as the reference for the state that the cubit works out.
  AreaCounts count() { return countAllByArea(db(), kStore); }

  // Members are destroyed in reverse order, so the store closes its database before the directory
  // that holds the file goes away.
  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  std::unique_ptr<Store<DropDoc>> store_;
};

TEST_F(AreaCountsTest, EmptyStoreHasNoAreas) {
  EXPECT_TRUE(count().empty());
  StoreCountsCubit<DropDoc> counts(*store_);
  blockOn(counts.fetch());
  EXPECT_TRUE(counts.getCounts(false).empty());
  // An area that does not exist gives an empty list of tags, not an error.
  EXPECT_TRUE(counts.getTagsByArea("area").empty());
}

TEST_F(AreaCountsTest, CountsActiveAndTrashedPerAreaInOrderOfFirstAppearance) {
  put("a1", drop("a1", "work", {"zeta", "alpha"}));
  put("a2", drop("a2", "area", {"beta"}, "2025-01-01 00:00:00.000Z"));
  put("a3", drop("a3", "area", {"alpha"}));
  put("a4", drop("a4", "work", {"alpha", "mid"}, "2025-01-02 00:00:00.000Z"));

  const AreaCounts counts = count();
  ASSERT_EQ(counts.size(), 2u);
  auto it = counts.begin();
  EXPECT_EQ(it->first, "work");
  // work comes first because a1 has it, although area sorts before it. The tags are sorted, free
  // of duplicates and taken from trashed records too: mid comes only from a4, which is in the
  // trash.
  EXPECT_EQ(it->second, (AreaCount{.active = 1, .deleted = 1, .tags = {"alpha", "mid", "zeta"}}));
  ++it;
  EXPECT_EQ(it->first, "area");
  EXPECT_EQ(it->second, (AreaCount{.active = 1, .deleted = 1, .tags = {"alpha", "beta"}}));
}

TEST_F(AreaCountsTest, RecordsOfUnusualShapeAreReadFromTheirJson) {
  put("b1", Json{{"id", "b1"}, {"title", "no area"}});
  put("b2", Json{{"id", "b2"}, {"area", nullptr}, {"tags", {"x"}}});
  put("b3", Json{{"id", "b3"}, {"area", "misc"}, {"tags", "not a list"}});
  put("b4", Json{{"id", "b4"}, {"area", "misc"}, {"tags", {"t", 2}}, {"deletedAt", {{"x", 1}}}});
  put("b5", Json{{"id", "b5"}, {"area", 7}});

  // b1 and b2 have no usable area and are left out, along with the tag x. In misc, b3 has tags
  // that are not a list and adds none, while b4 counts as trashed because its deletedAt is not
  // null, and its tag 2 turns into text. The number 7 turns into text as an area as well.
  const AreaCounts counts = count();
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.begin()->first, "misc");
  EXPECT_EQ(counts.begin()->second, (AreaCount{.active = 1, .deleted = 1, .tags = {"2", "t"}}));
  EXPECT_EQ(std::next(counts.begin())->first, "7");
  EXPECT_EQ(std::next(counts.begin())->second.active, 1);
}

TEST_F(AreaCountsTest, CubitGivesCountsAndTagsPerArea) {
  put("a1", drop("a1", "work", {"b", "a"}));
  put("a2", drop("a2", "work", Json::array(), "2025-01-01 00:00:00.000Z"));
  put("a3", drop("a3", "home"));
  StoreCountsCubit<DropDoc> counts(*store_);
  blockOn(counts.fetch());

  const auto active = counts.getCounts(false);
  const auto trashed = counts.getCounts(true);
  EXPECT_EQ(active, (OrderedMap<std::string, int>{{"work", 1}, {"home", 1}}));
  // home has nothing in the trash but is still listed, with 0, so both maps hold the same areas.
  EXPECT_EQ(trashed, (OrderedMap<std::string, int>{{"work", 1}, {"home", 0}}));
  EXPECT_EQ(counts.getTagsByArea("work").items(), (Texts{"a", "b"}));
  EXPECT_TRUE(counts.getTagsByArea("garden").empty());
}

TEST(AffectsAreaCountsTest, OnlyChangesOfTrashStateAreaOrTagSetCount) {
  const Json base = drop("x", "work", {"a", "b"});
  // Changes one field in a copy, so base stays the common old value of the cases.
  auto with = [&base](const std::string& key, Json value) {
    Json changed = base;
    changed[key] = std::move(value);
    return changed;
  };
  Json untagged = base;
  untagged.erase("tags");

  struct Case {
    const char* name;
    RecordChange change;
    bool affects;
  };
  // A missing value stands for a record that did not exist before or does not exist after. Tags
  // compare as sets, so b, a, a equals a, b; a missing list and a text in its place both mean no
  // tags.
  const std::vector<Case> cases = {
      {"addition", {"x", std::nullopt, base}, true},
      {"deletion", {"x", base, std::nullopt}, true},
      {"title", {"x", base, with("title", "renamed")}, false},
      {"body", {"x", base, with("body", Json::array({Json{{"insert", "x"}}}))}, false},
      {"trash", {"x", base, with("deletedAt", "2025-01-01 00:00:00.000Z")}, true},
      {"area", {"x", base, with("area", "home")}, true},
      {"tags reordered", {"x", base, with("tags", {"b", "a", "a"})}, false},
      {"tag added", {"x", base, with("tags", {"a", "b", "c"})}, true},
      {"missing vs non-list tags", {"x", untagged, with("tags", "text")}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(affectsAreaCounts({c.change}), c.affects) << c.name;

  EXPECT_FALSE(affectsAreaCounts({}));
  // One change that matters is enough: the title change at index 2 does not, the trash move at
  // index 4 does.
  EXPECT_TRUE(affectsAreaCounts({cases[2].change, cases[4].change}));
}

TEST_F(AreaCountsTest, TitleOnlyChangeKeepsCountsTrashingFetchesThem) {
  put("a1", drop("a1", "work"));
  StoreCountsCubit<DropDoc> counts(*store_);
  blockOn(counts.fetch());
  int fetched = 0;
  // Counts the states emitted from here on. The subscription is kept in a variable because it ends
  // when its object is destroyed.
  auto subscription = counts.listen([&fetched](const AreaCounts&) { ++fetched; });

  // The trash move below is written first, so only a fetch can show it in the counts.
  const Json before = drop("a1", "work");
  const Json trashed = drop("a1", "work", Json::array(), "2025-01-01 00:00:00.000Z");
  put("a1", trashed);
  Json renamed = before;
  renamed["title"] = "renamed";
  blockOn(updateAreaCounts(counts, {{"a1", before, renamed}}));
  EXPECT_EQ(fetched, 0);
  // The store already holds the trashed record, but the batch speaks only of a title, so the cubit
  // keeps the 1 from its first fetch.
  EXPECT_EQ(counts.getCounts(false).find("work")->second, 1);

  blockOn(updateAreaCounts(counts, {{"a1", before, trashed}}));
  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(counts.getCounts(true).find("work")->second, 1);
}

// Each step writes records and hands the batch to the counts, which must then equal a count of
// every record; the usual edits are worked out from the batch alone.
TEST_F(AreaCountsTest, CountsFollowBatchesFromTheChangedRecordsWhenTheyCan) {
  put("a1", drop("a1", "work", {"x"}));
  put("a2", drop("a2", "home", {"y"}));
  StoreCountsCubit<DropDoc> counts(*store_);
  blockOn(counts.fetch());

  const char* kTrashed = "2025-01-01 00:00:00.000Z";
  struct Step {
    const char* name;
    std::string key;
    std::optional<Json> value;  // none removes the record
    bool fromBatch;
  };
  // The steps build on one another, so their order matters. In the fourth, a3 loses x while a1
  // still has it: work keeps the tag, but the batch shows only a3 and cannot tell. An area's place
  // follows the first record that has it, which a batch does not show either.
  const std::vector<Step> steps = {
      {"new drop, known area, new tag", "a3", drop("a3", "work", {"z", "x"}), true},
      {"trashed", "a1", drop("a1", "work", {"x"}, kTrashed), true},
      {"restored with a tag more", "a1", drop("a1", "work", {"x", "w"}), true},
      {"a tag taken off", "a3", drop("a3", "work", {"z"}), false},
      {"moved to another area", "a2", drop("a2", "work", {"y"}), false},
      {"a new area", "a4", drop("a4", "books"), false},
      {"removed", "a4", std::nullopt, false},
  };
  for (const Step& step : steps) {
    // Read before the write, since the batch needs the old value; a key not stored yet gives none,
    // which makes the change an addition.
    const std::optional<Json> before = db().get(kStore, step.key);
    if (step.value)
      put(step.key, *step.value);
    else
      db().remove(kStore, step.key);
    const ChangeBatch batch = {{step.key, before, step.value}};
    // Asked before the update below, while the state still lacks this step.
    EXPECT_EQ(countsAfter(counts.state(), batch).has_value(), step.fromBatch) << step.name;
    blockOn(updateAreaCounts(counts, batch));
    EXPECT_EQ(counts.state(), count()) << step.name;
  }
}

}  // namespace
}  // namespace zorv
