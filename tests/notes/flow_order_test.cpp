/*
 * Checks how drops are ordered inside a flow. A drop's flows map holds a timestamp for each flow
 * it belongs to, and that timestamp is its sort key there. The tests seed drops with chosen keys,
 * then sort, load, toggle, remove and move them, and read the stored records back. Since the clock
 * moves by hand, a key or an edit time that should be the current time can be compared exactly
 * with now().
 */
#include "notes/flow_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/timestamp.h"
#include "notes/drop_edit_cubit.h"
#include "notes/flow_sort_cubit.h"
#include "notes/init_new_doc.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/store.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

// Earlier than the times the tests run at, so a drop that was edited shows it by an updatedAt
// other than this.
constexpr const char* kBefore = "2024-06-01 12:00:00.000Z";

std::vector<std::string> idsOf(const std::vector<DropDoc>& drops) {
  std::vector<std::string> ids;
  for (const auto& drop : drops)
    ids.push_back(drop.id);
  return ids;
}

class FlowOrderTest : public ::testing::Test {
 protected:
  std::unique_ptr<Database> open(const std::string& store) {
    return Database::open(dir_ / ("zorvapp_" + store + ".db"), std::make_shared<PlainLineCodec>(),
                          {store});
  }
  // A stored drop that is in flow f1 under the key.
  DropDoc storeMember(const std::string& id, const std::string& key) {
    // Storing an id a second time replaces its record, which tests use to put a drop back in its
    // first shape.
    DropDoc drop;
    drop.id = id;
    drop.createdAt = drop.updatedAt = kBefore;
    drop.flows.set("f1", key);
    blockOn(drops_.put(id, drop));
    return drop;
  }
  DropDoc stored(const std::string& id) { return blockOn(drops_.get(id)).value(); }
  std::string key(const std::string& id) { return stored(id).flows.find("f1")->second; }

  // Must come before the stores: their initializers call open(), which builds its file path from
  // dir_.
  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  Store<DropDoc> drops_{"drops", open("drops")};
  Store<FlowDoc> flows_{"flows", open("flows")};
};

TEST_F(FlowOrderTest, SortComparesKeysInWholeMilliseconds) {
  // As text or in microseconds sameMsB (000100) would come before sameMsA (000900). Cut to
  // milliseconds both are 09:00:00.000, so the order they have in the list decides.
  std::vector<DropDoc> drops = {
      storeMember("late", "2025-01-01 10:00:00.000Z"),
      storeMember("sameMsA", "2025-01-01 09:00:00.000900Z"),
      storeMember("early", "2024-12-31 23:00:00.000Z"),
      storeMember("sameMsB", "2025-01-01 09:00:00.000100Z"),
  };
  // A copy, because the sort works in place and drops is still needed in its first order.
  std::vector<DropDoc> unsorted = drops;
  sortByFlowOrder(unsorted, "");
  EXPECT_EQ(idsOf(unsorted), idsOf(drops)) << "no flow, no order";

  sortByFlowOrder(drops, "f1");
  // Keys within one millisecond compare equal and keep their order.
  EXPECT_EQ(idsOf(drops), (std::vector<std::string>{"early", "sameMsA", "sameMsB", "late"}));

  drops.push_back(storeMember("broken", "not a time"));
  EXPECT_THROW(sortByFlowOrder(drops, "f1"), FormatError);
  DropDoc outsider;
  outsider.id = "outsider";
  // A drop without a key for the flow is refused like one with an unreadable key, not given some
  // place in the list.
  std::vector<DropDoc> withOutsider = {drops.front(), outsider};
  EXPECT_THROW(sortByFlowOrder(withOutsider, "f1"), FormatError);
}

TEST_F(FlowOrderTest, LoadFlowDropsGivesTheFlowsLiveMembersInOrder) {
  storeMember("b", "2025-01-02 00:00:00.000Z");
  storeMember("a", "2025-01-03 00:00:00.000Z");
  // It has the earliest key, so it would come first if trashed drops were not left out.
  DropDoc trashed = storeMember("trashed", "2025-01-01 00:00:00.000Z");
  trashed.deletedAt = kBefore;
  blockOn(drops_.put(trashed.id, trashed));
  DropDoc other;
  other.id = "other";
  other.flows.set("f2", "2025-01-01 00:00:00.000Z");
  blockOn(drops_.put(other.id, other));
  // Records from elsewhere: a null key (read as ""), a key that is not text.
  drops_.database().put("drops", "nullKey",
                        Json{{"id", "nullKey"}, {"flows", {{"f1", nullptr}, {"f2", "x"}}}});
  drops_.database().put("drops", "objectKey",
                        Json{{"id", "objectKey"}, {"flows", {{"f1", {{"at", 1}}}}}});
  // The filter asks whether an f1 entry exists, not what it holds, so both odd records match. The
  // keys come back by identifier here: "a" is before "b" although its flow key is later.
  Finder finder = getFlowDropsDbFilter("f1");
  EXPECT_EQ(drops_.database().findKeys("drops", finder),
            (std::vector<std::string>{"a", "b", "nullKey", "objectKey"}));

  // Neither record has a timestamp to sort by, so both must go before loadFlowDrops, which decodes
  // and sorts what the filter finds.
  drops_.database().remove("drops", "nullKey");
  drops_.database().remove("drops", "objectKey");
  EXPECT_EQ(idsOf(blockOn(loadFlowDrops(drops_, "f1"))), (std::vector<std::string>{"b", "a"}));
}

TEST_F(FlowOrderTest, ActiveAreaFlowsAreTheAreasLiveFlowsByTitle) {
  const auto flow = [this](const std::string& id, const std::string& area, const std::string& title,
                           bool trashed) {
    // initNewFlow supplies a complete document; the id is then replaced by a short one that the
    // test can compare.
    FlowDoc doc = initNewFlow(area);
    doc.id = id;
    doc.title = title;
    if (trashed)
      doc.deletedAt = kBefore;
    blockOn(flows_.put(id, doc));
  };
  // Identifiers and titles run in opposite directions, so the expected "2", "1" can come from the
  // title order but not from the identifiers.
  flow("1", "work", "Zebra", false);
  flow("2", "work", "Apple", false);
  flow("3", "home", "Banana", false);
  flow("4", "work", "Cherry", true);

  std::vector<std::string> ids;
  for (const auto& doc : blockOn(getActiveAreaFlows(flows_, "work")))
    ids.push_back(doc.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "1"}));
}

TEST_F(FlowOrderTest, TogglingFlowsKeepsExistingKeysAndPutsNewOnesFirstAtTheEnd) {
  DropEditCubit editor(
      drops_, [] { return std::string("work"); }, scheduler_);
  ASSERT_TRUE(blockOn(editor.load(std::nullopt)));
  const std::string id = editor.state().id;

  // toggleFlowMembership gives back a changed map and stores nothing itself; setFlows writes it at
  // once. The clock has not moved by the next line, so now() there is the very key the new flow
  // got.
  editor.setFlows(toggleFlowMembership(editor.state().flows, "f1"));
  const std::string f1Key = now();
  scheduler_.advance(1s);
  editor.setFlows(toggleFlowMembership(editor.state().flows, "f2"));
  const std::string f2Key = now();
  scheduler_.advance(1s);
  editor.setFlows(toggleFlowMembership(editor.state().flows, "f3"));

  // The newest flow is listed first in the map. Its key is the current time, later than keys given
  // before, so inside that flow the drop comes last.
  const DropFlows expected = {{"f3", now()}, {"f2", f2Key}, {"f1", f1Key}};
  EXPECT_EQ(stored(id).flows, expected);
  // Guards the test itself: with equal keys, a mix-up of f1 and f2 above would go unnoticed.
  EXPECT_NE(f1Key, f2Key);

  // Leaving a flow forgets its key and is a stamped edit.
  scheduler_.advance(1s);
  editor.setFlows(toggleFlowMembership(editor.state().flows, "f2"));
  EXPECT_EQ(stored(id).flows, (DropFlows{{"f3", expected.find("f3")->second}, {"f1", f1Key}}));
  EXPECT_EQ(stored(id).updatedAt, now());
}

TEST_F(FlowOrderTest, RemovingADropFromAFlowKeepsEverythingElseAsStored) {
  Json record = storeMember("d", "2025-01-01 00:00:00.000Z").toJson();
  record["flows"]["f2"] = "2025-01-02 00:00:00.000Z";
  // A field put straight into the JSON. The removal has to take out the one flow entry and leave
  // the rest of the record as it is.
  record["future"] = "kept";
  drops_.database().put("drops", "d", record);
  // Expected still has the old updatedAt, so this shows that removeDropFromFlow does not stamp the
  // drop, unlike leaving a flow through the editor.
  scheduler_.advance(1h);

  EXPECT_TRUE(blockOn(removeDropFromFlow(drops_, "d", "f1")));
  Json expected = record;
  expected["flows"].erase("f1");
  EXPECT_EQ(drops_.database().get("drops", "d"), expected);

  // The drop has left f1 by now, and the next one does not exist: both give false, not an error.
  EXPECT_FALSE(blockOn(removeDropFromFlow(drops_, "d", "f1")));
  EXPECT_FALSE(blockOn(removeDropFromFlow(drops_, "missing", "f1")));
}

TEST_F(FlowOrderTest, MovingADropGivesItAKeyForItsNewPlace) {
  const std::vector<std::string> keys = {"2025-01-01 00:00:00.000Z", "2025-01-01 02:00:00.000Z",
                                         "2025-01-01 03:00:00.000001Z"};
  struct Case {
    const char* name;
    std::size_t oldIndex;
    std::size_t newIndex;
    std::string expectedKey;  // of the moved drop
  };
  scheduler_.advance(24h);  // now is after every key
  // newIndex is a gap in the list as it was before the move, from 0 to its size. At the top the
  // key is one hour before the first: 00:00 gives 23:00 of the day before. At the end it is the
  // current time. Between two drops it is the middle of their keys: 02:00 and 03:00:00.000001 give
  // 02:30, with the half microsecond dropped.
  const std::vector<Case> cases = {
      {"last to top", 2, 0, "2024-12-31 23:00:00.000Z"},
      {"first to end", 0, 3, now()},
      {"first between the others", 0, 2, "2025-01-01 02:30:00.0Z"},
      {"last between the first two", 2, 1, "2025-01-01 01:00:00.000Z"},
  };
  for (const auto& c : cases) {
    std::vector<DropDoc> list;
    // Writes the three drops anew, which undoes the move and the title of the case before.
    for (std::size_t i = 0; i < keys.size(); ++i)
      list.push_back(storeMember("d" + std::to_string(i), keys[i]));
    // The stored drop changed since the list was loaded: the move keeps that change.
    DropDoc changed = list[c.oldIndex];
    changed.title = "edited meanwhile";
    blockOn(drops_.put(changed.id, changed));

    ASSERT_TRUE(blockOn(moveDropInFlow(drops_, "f1", list, c.oldIndex, c.newIndex))) << c.name;
    const DropDoc moved = stored(list[c.oldIndex].id);
    // Compared as times, because the same moment can be written with a different number of
    // decimals.
    EXPECT_EQ(parseTimestamp(moved.flows.find("f1")->second), parseTimestamp(c.expectedKey))
        << c.name;
    EXPECT_EQ(moved.title, "edited meanwhile") << c.name;
    EXPECT_EQ(moved.updatedAt, now()) << c.name;

    std::vector<DropDoc> reloaded = blockOn(loadFlowDrops(drops_, "f1"));
    // A drop that moves down leaves a gap above its target, so it ends one place earlier: 0 to 2
    // lands at 1, 0 to 3 at 2. Moving up needs no correction: 2 to 0 lands at 0.
    EXPECT_EQ(reloaded[c.newIndex > c.oldIndex ? c.newIndex - 1 : c.newIndex].id, moved.id)
        << c.name;
  }
}

TEST_F(FlowOrderTest, MovesThatChangeNothingOrLeaveTheListWriteNothing) {
  std::vector<DropDoc> list = {storeMember("a", "2025-01-01 00:00:00.000Z"),
                               storeMember("b", "2025-01-01 01:00:00.000Z")};
  int writes = 0;
  // Subscribed after the two drops are stored, so those writes are not counted.
  const Subscription counting =
      drops_.database().listen("drops", [&writes](const ChangeBatch&) { ++writes; });
  // With two drops, 0 to 0, 0 to 1 and 1 to 2 name the gaps beside the drop itself, so it would
  // stay where it is. 2 to 0 starts outside the list and 0 to 3 ends outside it.
  for (const auto& [from, to] :
       std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 1}, {1, 2}, {2, 0}, {0, 3}}) {
    EXPECT_FALSE(blockOn(moveDropInFlow(drops_, "f1", list, from, to))) << from << "→" << to;
  }
  // A move to the top takes its key from the first drop. If that cannot be read, the move gives
  // false and does not throw. Just the list in memory is changed, not the stored drop.
  list[0].flows.set("f1", "garbage");
  EXPECT_FALSE(blockOn(moveDropInFlow(drops_, "f1", list, 1, 0)));
  EXPECT_FALSE(blockOn(moveDropInFlow(drops_, "f1", {}, 0, 0)));
  EXPECT_EQ(writes, 0);
}

TEST_F(FlowOrderTest, SortCubitLoadsInFlowOrderAndKeepsItsListWhenAKeyIsUnreadable) {
  storeMember("b", "2025-01-02 00:00:00.000Z");
  storeMember("a", "2025-01-03 00:00:00.000Z");
  FlowSortCubit cubit(drops_);
  std::vector<bool> loading;
  const Subscription listening =
      cubit.listen([&loading](const FlowSortState& state) { loading.push_back(state.isLoading); });

  blockOn(cubit.load("f1"));
  EXPECT_EQ(idsOf(cubit.state().list), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));

  // Sorting fails on this key, yet blockOn does not throw: the cubit handles the error, keeps the
  // old list and ends its loading state.
  storeMember("c", "yesterday");
  blockOn(cubit.load("f1"));
  EXPECT_EQ(idsOf(cubit.state().list), (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(cubit.state().isLoading);

  cubit.clear();
  EXPECT_EQ(cubit.state(), FlowSortState{});
}

}  // namespace
}  // namespace zorv
