/*
 * Runs ChangeWith against databases in a temporary directory and compares the stored JSON with
 * what each change should leave. A record is put into a database, a ChangeWith for its id is built
 * on the document store, the log of deletions and the sync queue, and blockOn runs the returned
 * task to its end before the record is read back. A manual scheduler is installed, so stamps can
 * be compared with now() exactly.
 */
#include "notes/change_with.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/deleted_doc.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/database.h"
#include "storage/deleted_store.h"
#include "storage/line_codec.h"
#include "storage/store.h"
#include "support/temp_dir.h"
#include "sync/sync_cubit.h"
#include "sync/sync_stack.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUpdatedBefore = "2024-06-01 12:00:00.000Z";

// A stored drop as another version of the app might have written it: with a key this version
// does not know.
Json storedDrop(const std::string& id) {
  // Only readonly is present in options, so a test can see which other options a change fills in.
  // updatedAt starts at a known time that a change has to replace.
  return Json{{"id", id},
              {"area", "work"},
              {"title", "Plan"},
              {"createdAt", kUpdatedBefore},
              {"updatedAt", kUpdatedBefore},
              {"deletedAt", nullptr},
              {"tags", {"a"}},
              {"options", {{"readonly", true}}},
              {"occurredOn", nullptr},
              {"label", "red"},
              {"body", Json::array({Json{{"insert", "hi\n"}}})},
              {"future", {{"kept", 1}}}};
}

class ChangeWithTest : public ::testing::Test {
 protected:
  // The record goes in through the database and not through Store, so it is kept as raw JSON
  // together with its unknown key.
  void SetUp() override {
    drops_ = std::make_unique<Store<DropDoc>>("drops", open("drops"));
    flows_ = std::make_unique<Store<FlowDoc>>("flows", open("flows"));
    deleted_ = std::make_unique<DeletedStore>(open("deleted"));
    drops_->database().put("drops", "d1", storedDrop("d1"));
    scheduler_.advance(1h);
  }
  // Each store gets a database file of its own, named after it.
  std::unique_ptr<Database> open(const std::string& store) {
    return Database::open(dir_.path() / ("zorvapp_" + store + ".db"),
                          std::make_shared<PlainLineCodec>(), {store});
  }
  ChangeWith<DropDoc> drop(const std::string& id = "d1") {
    return ChangeWith<DropDoc>(id, *drops_, *deleted_, syncStack_);
  }
  // The id must exist, because the result of get is dereferenced without a check.
  Json stored(const std::string& id = "d1") { return *drops_->database().get("drops", id); }

  // Members are destroyed in reverse order. The databases declared below therefore go before the
  // directory, scoped_ goes before the scheduler it was given, and the sync stack before its
  // cubit.
  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  std::unique_ptr<Store<DropDoc>> drops_;
  std::unique_ptr<Store<FlowDoc>> flows_;
  std::unique_ptr<DeletedStore> deleted_;
  SyncCubit syncCubit_;
  SyncStack syncStack_{syncCubit_};
};

// Whole records are compared, so a change that touches a further key fails just like one that
// misses its own.
TEST_F(ChangeWithTest, EachChangeSetsOneKeyStampsUpdatedAtAndKeepsUnknownKeys) {
  struct Case {
    const char* key;
    std::function<Task<void>(ChangeWith<DropDoc>&)> change;
    Json expected;
  };
  // An empty label is stored as null. Setting one option keeps readonly and also writes hideTitle,
  // which was missing, as false.
  const std::vector<Case> cases = {
      {"area", [](auto& c) { return c.withArea("home"); }, "home"},
      {"tags",
       [](auto& c) {
         // The order given is the order stored: zeta stays before alpha.
         return c.withTags(TextSet{"zeta", "alpha"});
       },
       {"zeta", "alpha"}},
      {"label", [](auto& c) { return c.withLabel(""); }, nullptr},
      {"label", [](auto& c) { return c.withLabel("blue"); }, "blue"},
      {"deletedAt", [](auto& c) { return c.withDeletedAt("2025-02-02 00:00:00.000Z"); },
       "2025-02-02 00:00:00.000Z"},
      {"occurredOn", [](auto& c) { return c.withOccurredOn("2025-03-04"); }, "2025-03-04"},
      {"options",
       [](auto& c) { return c.withOption("blur", true); },
       {{"readonly", true}, {"blur", true}, {"hideTitle", false}}},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh record, or the key set by the case before would still differ.
    drops_->database().put("drops", "d1", storedDrop("d1"));
    Json expected = storedDrop("d1");
    expected[c.key] = c.expected;
    expected["updatedAt"] = now();

    // The object is a named local because the change takes it by reference and it has to live
    // until blockOn has finished the task.
    auto changeWith = drop();
    blockOn(c.change(changeWith));
    EXPECT_EQ(stored(), expected) << c.key;
  }

  // Undo the trash move and clear the date: both become null again.
  auto changeWith = drop();
  // Both keys first get a value, so that the null at the end comes from the undoing and not from
  // the stored record.
  blockOn(changeWith.withDeletedAt("2025-02-02 00:00:00.000Z"));
  blockOn(changeWith.withOccurredOn("2025-03-04"));
  blockOn(changeWith.withRestore());
  blockOn(changeWith.withOccurredOn(std::nullopt));
  EXPECT_TRUE(stored()["deletedAt"].is_null());
  EXPECT_TRUE(stored()["occurredOn"].is_null());
  EXPECT_EQ(stored()["future"], (Json{{"kept", 1}}));
}

TEST_F(ChangeWithTest, OptionOnAMapWithoutAnOptionsObjectFailsAndWritesNothing) {
  // A null Json stands for a record without the key; the other two hold a value that is no object.
  for (Json options : {Json(), Json::array(), Json("readonly")}) {
    Json map = storedDrop("d1");
    if (options.is_null())
      map.erase("options");
    else
      map["options"] = options;
    drops_->database().put("drops", "d1", map);
    auto changeWith = drop();
    EXPECT_THROW(blockOn(changeWith.withOption("blur", true)), TypeError) << options;
    // The failure comes before the write, so not even updatedAt moves.
    EXPECT_EQ(stored(), map);
  }
}

// A change must not create a record, and deleting one that does not exist neither logs nor queues
// anything.
TEST_F(ChangeWithTest, UnknownIdIsLeftAlone) {
  auto changeWith = drop("missing");
  EXPECT_EQ(blockOn(changeWith.get()), std::nullopt);
  blockOn(changeWith.withArea("home"));
  blockOn(changeWith.deleteForever());
  EXPECT_FALSE(drops_->database().contains("drops", "missing"));
  EXPECT_EQ(blockOn(deleted_->get("missing")), std::nullopt);
  EXPECT_EQ(syncStack_.size(), 0u);
}

TEST_F(ChangeWithTest, PutRefusesAMapThatIsNotADocument) {
  auto changeWith = drop();
  Json bad = storedDrop("d1");
  // A number is neither a timestamp text nor null, so the map must be refused before anything is
  // written.
  bad["deletedAt"] = 5;
  EXPECT_THROW(blockOn(changeWith.put(bad)), TypeError);
  EXPECT_EQ(stored(), storedDrop("d1"));
}

TEST_F(ChangeWithTest, DeleteForeverLogsTheDeletionAndQueuesTheIdFirst) {
  // An entry already waiting shows that the deleted id goes to the front and not to the end, and
  // that the older entry stays.
  syncStack_.push("other", DocType::flow);
  auto changeWith = drop();
  blockOn(changeWith.deleteForever());

  EXPECT_FALSE(drops_->database().contains("drops", "d1"));
  const auto logged = blockOn(deleted_->get("d1"));
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->id, "d1");
  EXPECT_EQ(logged->deletedAt, now());
  EXPECT_EQ(syncStack_.entries().front(), (SyncQueueEntry{"d1", DocType::drop}));
  EXPECT_EQ(syncStack_.size(), 2u);

  // The same path for the other document type: the queued entry must carry DocType::flow.
  FlowDoc flow;
  flow.id = "f1";
  blockOn(flows_->put(flow.id, flow));
  ChangeWith<FlowDoc> flowChange("f1", *flows_, *deleted_, syncStack_);
  blockOn(flowChange.deleteForever());
  EXPECT_FALSE(flows_->database().contains("flows", "f1"));
  EXPECT_EQ(syncStack_.entries().front(), (SyncQueueEntry{"f1", DocType::flow}));
}

}  // namespace
}  // namespace zorv
