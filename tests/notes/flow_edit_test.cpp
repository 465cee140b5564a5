/*
 * Drives a FlowEditCubit over a real database file and a clock that is moved by hand, to pin down
 * when an edit reaches the store. Title, body, date and option edits wait for a quiet period of
 * 300 ms, while tags, area and trash are written at once. A listener on the database counts the
 * writes; open() stores a flow, loads it into the cubit and then zeroes that count, so a test sees
 * just the writes of its own edits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/timestamp.h"
#include "notes/flow_edit_cubit.h"
#include "notes/init_new_doc.h"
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

class FlowEditTest : public ::testing::Test {
 protected:
  FlowEditTest() {
    // Adds the size of the batch, so writes_ counts changed records and not batches.
    subscription_ = flows_.database().listen(
        "flows", [this](const ChangeBatch& batch) { writes_ += static_cast<int>(batch.size()); });
  }

  FlowDoc open() {
    FlowDoc flow = initNewFlow("work");
    flow.title = "Old";
    flow.body.set("title", "Book");
    blockOn(flows_.put(flow.id, flow));
    // Moves time on, so that a later edit gets a different time than the flow's creation.
    scheduler_.advance(1s);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(blockOn(cubit_.load(flow.id)));
    writes_ = 0;
    return flow;
  }
  FlowDoc stored(const std::string& id) { return blockOn(flows_.get(id)).value(); }

  // Members are destroyed in reverse order: the subscription goes before the counter its callback
  // changes, and the directory outlives the database file in it.
  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  Store<FlowDoc> flows_{"flows", Database::open(dir_ / "zorvapp_flows.db",
                                                std::make_shared<PlainLineCodec>(), {"flows"})};
  FlowEditCubit cubit_{flows_, [] { return std::string("home"); }, scheduler_};
  int writes_ = 0;
  Subscription subscription_;
};

TEST_F(FlowEditTest, ANewFlowIsStoredAtOnceEmptyInTheFilterArea) {
  ASSERT_TRUE(blockOn(cubit_.load(std::nullopt)));
  const FlowDoc& flow = cubit_.state();
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(flow.title, "");
  EXPECT_EQ(flow.area, "home");
  EXPECT_TRUE(flow.body.empty());
  // Exact equality works because the manual clock stands still between the load and this line.
  EXPECT_EQ(flow.createdAt, now());
  EXPECT_EQ(flow.updatedAt, flow.createdAt);
  // Read as raw JSON: an empty body must be stored as {}, not left out or null.
  EXPECT_EQ(flows_.database().get("flows", flow.id).value()["body"], Json::object());
  EXPECT_EQ(stored(flow.id), flow);

  // A copy, so that the comparison after the failed load does not depend on what state() refers to
  // by then.
  const FlowDoc created = flow;
  EXPECT_FALSE(blockOn(cubit_.load(std::string("missing"))));
  EXPECT_EQ(cubit_.state(), created);
}

TEST_F(FlowEditTest, DateAndOptionsWaitForTheQuietPeriodTagsAreaAndTrashDoNot) {
  struct Case {
    const char* name;
    std::function<void(FlowEditCubit&)> change;
    bool delayed;
    std::function<bool(const FlowDoc&)> holds;
  };
  // The area case also shows that setArea lower-cases its text: "Garden" is kept as "garden".
  const std::vector<Case> cases = {
      {"title", [](auto& c) { c.setTitle("New"); }, true,
       [](const FlowDoc& f) { return f.title == "New"; }},
      {"body",
       [](auto& c) {
         c.setBody(Json{{"title", "Other book"}});
       },
       true,
       [](const FlowDoc& f) {
         return f.body == FlowBody{{"title", "Other book"}};
       }},
      {"occurred", [](auto& c) { c.setOccurred("2025-02-03"); }, true,
       [](const FlowDoc& f) { return f.occurredOn == "2025-02-03"; }},
      {"blur", [](auto& c) { c.toggleOption("blur"); }, true,
       [](const FlowDoc& f) { return f.options.blur; }},
      {"tags", [](auto& c) { c.setTags(TextSet{"idea"}); }, false,
       [](const FlowDoc& f) { return f.tags == TextSet{"idea"}; }},
      {"area", [](auto& c) { c.setArea("Garden"); }, false,
       [](const FlowDoc& f) { return f.area == "garden"; }},
      {"trash", [](auto& c) { c.moveToTrash(); }, false,
       [](const FlowDoc& f) { return f.deletedAt.has_value(); }},
  };
  for (const auto& c : cases) {
    // A fresh flow per case, loaded into the same cubit, so no case sees the edits of the one
    // before.
    const FlowDoc flow = open();
    c.change(cubit_);
    if (c.delayed) {
      // 299 ms and then 1 ms test both sides of the 300 ms limit. Until it is reached the edit is
      // missing from the cubit's state too, not just from the store.
      scheduler_.advance(299ms);
      EXPECT_EQ(writes_, 0) << c.name;
      EXPECT_EQ(cubit_.state(), flow) << c.name;
      EXPECT_EQ(stored(flow.id), flow) << c.name;
      scheduler_.advance(1ms);
    }
    EXPECT_EQ(writes_, 1) << c.name;
    EXPECT_TRUE(c.holds(cubit_.state())) << c.name;
    EXPECT_EQ(stored(flow.id), cubit_.state()) << c.name;
  }
}

TEST_F(FlowEditTest, ABodyThatKeepsTheSameBookFieldsWritesNothing) {
  const FlowDoc flow = open();
  cubit_.setTitle("Old");
  cubit_.setOccurred("");
  // The field "unknown" is not kept in a flow body, which leaves {"title": "Book"}, the body it
  // already has. The array in the next call is no object and must not clear the body.
  cubit_.setBody(Json{{"unknown", "x"}, {"title", "Book"}});
  cubit_.setBody(Json::array());
  scheduler_.advance(1s);
  EXPECT_EQ(writes_, 0);
  EXPECT_EQ(cubit_.state(), flow);
}

TEST_F(FlowEditTest, ChangesWithinOneWindowAreAllSaved) {
  const FlowDoc flow = open();
  cubit_.setTitle("Title");
  scheduler_.advance(100ms);
  cubit_.setBody(Json{{"title", "Book 2"}});
  // The title came at 0 ms and the body at 100 ms, so at 400 ms both have had their quiet period
  // and share one write.
  scheduler_.advance(300ms);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(stored(flow.id).title, "Title");
  EXPECT_EQ(stored(flow.id).body, (FlowBody{{"title", "Book 2"}}));

  cubit_.toggleOption("blur");
  scheduler_.advance(100ms);
  // Tags are written at once and take the waiting blur option with them, which makes one write,
  // not two. The later second shows that the timer of that option then has nothing left to write.
  cubit_.setTags(TextSet{"idea"});
  EXPECT_EQ(writes_, 2);
  scheduler_.advance(1s);
  EXPECT_EQ(writes_, 2);
  EXPECT_TRUE(stored(flow.id).options.blur);
  EXPECT_EQ(stored(flow.id).tags, TextSet{"idea"});
  EXPECT_EQ(cubit_.state(), stored(flow.id));
}

}  // namespace
}  // namespace zorv
