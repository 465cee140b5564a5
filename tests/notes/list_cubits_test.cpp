/*
 * Tests the cubits behind the drop and flow lists against real stores and one shared filter. A
 * change of the filter makes a cubit query again, and the new state is there when the filter call
 * returns, so the tests wait with blockOn just for the reloads they start themselves. Recorder
 * collects the published states, which shows the loading state before the result, and LogCapture
 * collects the log lines of queries that fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "filter_fixture.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_helper_cubit.h"
#include "notes/drop_list_cubit.h"
#include "notes/flow_active_list_cubit.h"
#include "notes/flow_list_cubit.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "storage/database.h"
#include "storage/store.h"

namespace zorv {
namespace {

using Ids = std::vector<std::string>;

// The lists hold pointers to documents, which lets a cubit share a document between one state and
// the next.
template <typename Docs>
Ids idsOf(const Docs& docs) {
  Ids ids;
  for (const auto& doc : docs)
    ids.push_back(doc->id);
  return ids;
}

// Every state a cubit publishes from now on.
template <typename C>
class Recorder {
 public:
  // The callback holds this, so a Recorder must stay where it was built. It misses states
  // published before that.
  explicit Recorder(C& cubit)
      : subscription_(cubit.listen([this](const auto& state) { states.push_back(state); })) {}
  // Declared before the subscription, so it exists when the first state arrives and is destroyed
  // after the callback is gone.
  std::vector<typename C::State> states;

 private:
  Subscription subscription_;
};

// Keeps the log lines of a test instead of printing them.
class LogCapture {
 public:
  // setLogSink gives back the sink it replaces, which is kept for the destructor. Tests declare a
  // LogCapture before their cubits, so it is still in place while those are destroyed.
  LogCapture()
      : previous_(
            setLogSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); })) {}
  // Without this the log would go on calling a lambda that points to a destroyed object.
  ~LogCapture() { setLogSink(previous_); }
  std::vector<std::string> lines;

 private:
  LogSink previous_;
};

template <typename D>
D doc(const std::string& id, const std::string& area, const std::string& title) {
  D doc;
  doc.id = id;
  doc.area = area;
  doc.title = title;
  doc.createdAt = "2025-01-01 00:00:00.000Z";
  // The day is the second character of the id: "d4" is updated on 2025-01-04. Identifiers
  // therefore need a digit from 1 to 9 there, and a higher one means a later update.
  doc.updatedAt = "2025-01-0" + id.substr(1, 1) + " 00:00:00.000Z";
  return doc;
}

template <typename D>
D trashed(D doc) {
  doc.deletedAt = "2025-02-01 00:00:00.000Z";
  return doc;
}

class ListCubitsTest : public testing::FilterFixture {
 protected:
  void put(DropDoc drop) { blockOn(drops_.put(drop.id, drop)); }
  void put(FlowDoc flow) { blockOn(flows_.put(flow.id, flow)); }

  Store<DropDoc> drops_{"drops", open("drops")};
  Store<FlowDoc> flows_{"flows", open("flows")};
};

TEST_F(ListCubitsTest, DropListPublishesLoadingThenTheResultOfEveryFilter) {
  put(doc<DropDoc>("d1", "work", "one"));
  put(doc<DropDoc>("d2", "home", "two"));
  put(trashed(doc<DropDoc>("d3", "work", "three")));
  auto dated = doc<DropDoc>("d4", "work", "four");
  dated.occurredOn = "2025-01-05";
  put(dated);

  DropListCubit list(drops_, *filter_);
  EXPECT_EQ(list.state(), DropListState{});  // nothing loads before it is asked to
  Recorder recorder(list);

  blockOn(list.reloadList());
  ASSERT_EQ(recorder.states.size(), 2u);
  EXPECT_TRUE(recorder.states[0].isLoading);
  // Most recently updated first: d4, then d1. d2 is in another area and d3 is in the trash.
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d4", "d1"}));
  EXPECT_FALSE(list.state().isLoading);
  EXPECT_FALSE(list.state().isAllAreas);

  recorder.states.clear();
  filter_->setArea("");
  ASSERT_EQ(recorder.states.size(), 2u);
  // The loading state keeps the list and the flags of the previous query.
  EXPECT_EQ(idsOf(recorder.states[0].list), (Ids{"d4", "d1"}));
  EXPECT_TRUE(recorder.states[0].isLoading);
  EXPECT_FALSE(recorder.states[0].isAllAreas);
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d4", "d2", "d1"}));
  EXPECT_TRUE(list.state().isAllAreas);

  // The trash view replaces the live drops and does not add to them, so d3 is alone.
  filter_->toggleTrash();
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d3"}));
  EXPECT_TRUE(list.state().isTrash);

  filter_->toggleTrash();
  // The date filter has three settings: at first it lets both kinds through, the first toggle
  // keeps drops with a date, and the second, below, keeps those without.
  filter_->toggleOccurred();
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d4"}));
  EXPECT_EQ(list.state().isOccurred, true);
  EXPECT_FALSE(list.state().isTrash);

  // Matches "two": the search ignores letter case and spaces.
  filter_->setSearchText("TW O");
  filter_->toggleOccurred();
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d2"}));
  EXPECT_EQ(list.state().isOccurred, false);
}

TEST_F(ListCubitsTest, DropListFollowsStoreChangesAndSharesUnchangedDrops) {
  put(doc<DropDoc>("d1", "work", "one"));
  put(doc<DropDoc>("d2", "work", "two"));
  DropListCubit list(drops_, *filter_);
  blockOn(list.reloadList());
  ASSERT_EQ(idsOf(list.state().list), (Ids{"d2", "d1"}));
  // Holds the pointer itself, so the comparison below is about identity and not about equal
  // contents.
  const auto first = list.state().list[1];

  put(doc<DropDoc>("d2", "work", "two, edited"));
  blockOn(list.reloadList());
  EXPECT_EQ(list.state().list[0]->title, "two, edited");
  EXPECT_EQ(list.state().list[1], first);  // not decoded again

  blockOn(drops_.remove("d1"));
  // Two changes that cancel out force two new queries, and the deleted d1 must not come back from
  // an earlier result.
  filter_->setSearchText("two");
  filter_->setSearchText("");
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d2"}));
}

TEST_F(ListCubitsTest, AFailedDropListQueryLeavesTheListLoading) {
  LogCapture log;
  put(doc<DropDoc>("d1", "work", "one"));
  DropListCubit list(drops_, *filter_);
  blockOn(list.reloadList());
  // An array is no valid body, so this record cannot be decoded. It fails the whole query,
  // although d1 could still be read and matches the search.
  drops_.database().put("drops", "d0", Json{{"area", "work"}, {"body", {1}}});

  filter_->setSearchText("one");
  EXPECT_TRUE(list.state().isLoading);
  EXPECT_EQ(idsOf(list.state().list), (Ids{"d1"}));
  EXPECT_FALSE(log.lines.empty());

  blockOn(drops_.remove("d0"));
  // The loading state is not final: once the bad record is gone, the next reload ends it.
  blockOn(list.reloadList());
  EXPECT_FALSE(list.state().isLoading);
}

TEST_F(ListCubitsTest, DropHelperLoadsAtCreationAndReloadsOnlyWhenTheAreaChanges) {
  LogCapture log;
  auto readInWork = doc<DropDoc>("d2", "home", "two");
  readInWork.readIn = {"work"};
  put(trashed(readInWork));
  auto readInHome = doc<DropDoc>("d1", "work", "one");
  readInHome.readIn = {"home", "work"};
  put(readInHome);
  put(doc<DropDoc>("d3", "work", "three"));

  DropHelperCubit helper(drops_, *filter_);
  // No reload was asked for. The list goes by readIn alone, so d2 appears although it belongs to
  // another area and is in the trash, and d3, which has no readIn, does not.
  EXPECT_EQ(idsOf(helper.state().list), (Ids{"d1", "d2"}));
  EXPECT_EQ(helper.loadedArea(), "work");
  Recorder recorder(helper);

  filter_->setSearchText("x");
  filter_->toggleTrash();
  filter_->setSort(SortField::title, true);
  EXPECT_TRUE(recorder.states.empty());

  filter_->setArea("Home");
  ASSERT_EQ(recorder.states.size(), 2u);
  EXPECT_TRUE(recorder.states[0].isLoading);
  EXPECT_EQ(idsOf(helper.state().list), (Ids{"d1"}));
  EXPECT_FALSE(helper.state().isLoading);

  // A reading list that does not load keeps the previous one.
  drops_.database().put("drops", "d0", Json{{"readIn", {"work"}}, {"body", {1}}});
  // Had this load worked, the list would hold d1 and d2. It keeps the one from "home" and, unlike
  // the drop list after a failed query, does not stay in the loading state.
  filter_->setArea("work");
  EXPECT_EQ(idsOf(helper.state().list), (Ids{"d1"}));
  EXPECT_FALSE(helper.state().isLoading);
  EXPECT_FALSE(log.lines.empty());
}

TEST_F(ListCubitsTest, FlowListFollowsTheFilter) {
  put(doc<FlowDoc>("f1", "work", "Weekly Plan"));
  put(doc<FlowDoc>("f2", "work", "Book"));
  put(trashed(doc<FlowDoc>("f3", "work", "Old plan")));
  put(doc<FlowDoc>("f4", "home", "Home plan"));

  FlowListCubit list(flows_, *filter_);
  blockOn(list.reloadList());
  EXPECT_EQ(idsOf(list.state().list), (Ids{"f2", "f1"}));

  Recorder recorder(list);
  // Of the three titles with "plan", f3 is in the trash and f4 in another area, which leaves f1.
  // Letter case does not count.
  filter_->setSearchText("PLAN");
  ASSERT_EQ(recorder.states.size(), 2u);
  EXPECT_TRUE(recorder.states[0].isLoading);
  EXPECT_EQ(idsOf(list.state().list), (Ids{"f1"}));

  // The search text stays in force, so the trash is searched for "PLAN" as well.
  filter_->toggleTrash();
  EXPECT_EQ(idsOf(list.state().list), (Ids{"f3"}));
  EXPECT_TRUE(list.state().isTrash);

  filter_->setArea("");
  EXPECT_TRUE(list.state().isAllAreas);
  EXPECT_FALSE(list.state().isLoading);
}

TEST_F(ListCubitsTest, ActiveFlowsAreSplitByAreaAndSortedByLowerCasedTitle) {
  put(doc<FlowDoc>("f1", "work", "beta"));
  put(doc<FlowDoc>("f2", "work", "Alpha"));
  put(doc<FlowDoc>("f3", "home", "Гамма"));
  put(doc<FlowDoc>("f4", "home", "ärger"));
  put(doc<FlowDoc>("f5", "work", "alpha"));
  put(doc<FlowDoc>("f6", "", "Delta"));
  put(trashed(doc<FlowDoc>("f7", "work", "aaa")));

  FlowActiveListCubit active(flows_, *filter_);
  blockOn(active.reloadList());
  // Equal lower-cased titles keep identifier order.
  EXPECT_EQ(idsOf(active.state().areaFlows), (Ids{"f2", "f5", "f1"}));
  // A flow with an empty area counts among the others. The order goes by character code and not by
  // a language's alphabet: "delta", then "ärger", then Cyrillic "гамма".
  EXPECT_EQ(idsOf(active.state().otherFlows), (Ids{"f6", "f4", "f3"}));

  filter_->setArea("HOME");
  EXPECT_EQ(idsOf(active.state().areaFlows), (Ids{"f4", "f3"}));
  EXPECT_EQ(idsOf(active.state().otherFlows), (Ids{"f2", "f5", "f1", "f6"}));
}

}  // namespace
}  // namespace zorv
