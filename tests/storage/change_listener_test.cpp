/*
 * Checks the listener that collects the writes to one store and hands them to a coroutine handler
 * as a single batch, once 1000 ms have passed without another write. A batch has one merged change
 * per key, from the value before the burst to the newest one. The tests write to the database and
 * then advance a manual scheduler, so the moment of each run is known exactly. An exception from
 * the handler ends up in the log, which the fixture collects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/doc_enums.h"
#include "documents/json.h"
#include "runtime/logger.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "runtime/task.h"
#include "storage/database.h"
#include "storage/debounced_change_listener.h"
#include "storage/line_codec.h"
#include "support/temp_dir.h"
#include "sync/sync_cubit.h"
#include "sync/sync_stack.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStore = "drops";

class ChangeListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Database::open(dir_.path() / "zorvapp_drops.db", std::make_shared<PlainLineCodec>(),
                         {kStore});
    // The sink is shared by the whole program and this one writes into the fixture, so the
    // previous one is kept for TearDown to put back.
    previousSink_ = setLogSink([this](LogLevel level, std::string_view line) {
      if (level == LogLevel::error)
        errors_.emplace_back(line);
    });
  }
  void TearDown() override {
    setLogSink(previousSink_);
    db_.reset();
  }
  void write(const std::string& key, const std::string& title) {
    db_->put(kStore, key, Json{{"id", key}, {"title", title}});
  }
  static std::string newTitle(const ChangeBatch& batch) {
    // Needs a batch whose first change is not a removal, since newValue is read without a check.
    return batch.at(0).newValue->at("title").get<std::string>();
  }

  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  std::unique_ptr<Database> db_;
  LogSink previousSink_;
  std::vector<std::string> errors_;
};

TEST_F(ChangeListenerTest, BurstOfWritesRunsTheHandlerOnceWithTheMergedChanges) {
  SyncCubit syncCubit;
  SyncStack syncStack(syncCubit);
  std::vector<ChangeBatch> handled;
  DebouncedChangeListener listener(
      *db_, kStore,
      [&](ChangeBatch batch) -> Task<void> {
        // Each key goes on top of the stack in batch order, d1 and then d0, which is why d0 comes
        // first in the entries below. The batch is moved away only after this loop has read it.
        for (const auto& change : batch)
          syncStack.top(change.key, DocType::drop);
        handled.push_back(std::move(batch));
        co_return;
      },
      scheduler_);

  // d1 is written at 0, 100, 200, 300 and 400 ms, and d0 once at 100 ms. The loop ends at 500 ms,
  // so the 899 ms after it lead to 999 ms after the last write, one short of the quiet period.
  for (int i = 1; i <= 5; ++i) {
    write("d1", "v" + std::to_string(i));
    if (i == 2)
      write("d0", "another drop");
    scheduler_.advance(100ms);
  }
  // 1000 ms after the last write, not after the first.
  scheduler_.advance(899ms);
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(listener.isPending());
  scheduler_.advance(1ms);
  ASSERT_EQ(handled.size(), 1u);
  ASSERT_EQ(handled[0].size(), 2u);
  EXPECT_EQ(newTitle(handled[0]), "v5");
  EXPECT_FALSE(handled[0][0].oldValue.has_value()) << "the burst added d1";
  EXPECT_EQ(handled[0][1].key, "d0");
  EXPECT_EQ(syncStack.entries(),
            (std::vector<SyncQueueEntry>{{"d0", DocType::drop}, {"d1", DocType::drop}}));

  write("d1", "v6");
  scheduler_.advance(1s);
  ASSERT_EQ(handled.size(), 2u);
  // The next burst starts from what the last one left, so the old value is v5 and no longer
  // absent.
  EXPECT_EQ(handled[1][0].oldValue->at("title"), "v5");
}

TEST_F(ChangeListenerTest, FailedRunIsLoggedAndTheNextBatchRunsAgain) {
  std::vector<std::string> titles;
  DebouncedChangeListener listener(
      *db_, kStore,
      [&](ChangeBatch batch) -> Task<void> {
        // Recorded before the throw, so the failed run is seen in titles too.
        titles.push_back(newTitle(batch));
        if (titles.size() == 1)
          throw std::runtime_error("record no longer reads");
        co_return;
      },
      scheduler_);

  write("d1", "first");
  scheduler_.advance(1s);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("record no longer reads"), std::string::npos);
  // The log line has to name the store as well as the error, to show which listener failed.
  EXPECT_NE(errors_[0].find(kStore), std::string::npos);

  write("d1", "second");
  scheduler_.advance(1s);
  EXPECT_EQ(titles, (std::vector<std::string>{"first", "second"}));
  // Still the one error from the first run: the second batch went through, so a failure does not
  // stop the listener.
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(ChangeListenerTest, ListenerGoneBeforeTheQuietPeriodEndsRunsNothing) {
  int runs = 0;
  {
    DebouncedChangeListener listener(
        *db_, kStore,
        [&runs](ChangeBatch) -> Task<void> {
          ++runs;
          co_return;
        },
        scheduler_);
    write("d1", "x");
  }
  // The write of x was still waiting when the listener was destroyed, and this one comes with no
  // listener left. Neither may reach the handler, and the timer for x must be gone.
  write("d1", "y");
  scheduler_.advance(2s);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

}  // namespace
}  // namespace zorv
