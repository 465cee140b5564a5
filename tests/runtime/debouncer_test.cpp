/*
 * Checks that a burst of calls collapses into its newest action, which runs once the quiet period
 * has passed since the last call. Time comes from a manual scheduler and moves only through
 * advance, so the tests reach the exact millisecond without waiting.
 */
#include "runtime/debouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

class DebouncerTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler_;
  std::vector<std::string> ran_;
  // The action keeps its own copy of name but writes through the fixture pointer, so it must not
  // outlive the fixture.
  std::function<void()> record(std::string name) {
    return [this, name] { ran_.push_back(name); };
  }
};

TEST_F(DebouncerTest, OnlyTheNewestActionOfABurstRunsAfterTheQuietPeriod) {
  Debouncer debouncer(300ms, scheduler_);
  debouncer.run(record("a"));
  scheduler_.advance(200ms);
  debouncer.run(record("b"));
  scheduler_.advance(200ms);
  debouncer.run(record("c"));
  // c came at 400 ms and is due at 700 ms; this stops at 699 ms.
  scheduler_.advance(299ms);
  EXPECT_TRUE(ran_.empty());
  EXPECT_TRUE(debouncer.isPending());
  scheduler_.advance(1ms);
  EXPECT_EQ(ran_, std::vector<std::string>{"c"});
  EXPECT_FALSE(debouncer.isPending());
}

TEST_F(DebouncerTest, SeparateBurstsEachRunTheirNewestAction) {
  Debouncer debouncer(1000ms, scheduler_);
  debouncer.run(record("a"));
  debouncer.run(record("b"));
  scheduler_.advance(1000ms);
  debouncer.run(record("c"));
  scheduler_.advance(1000ms);
  EXPECT_EQ(ran_, (std::vector<std::string>{"b", "c"}));
}

TEST_F(DebouncerTest, DisposeDropsThePendingAction) {
  {
    Debouncer debouncer(300ms, scheduler_);
    debouncer.run(record("a"));
    debouncer.dispose();
    scheduler_.advance(1s);
    // A disposed debouncer takes new actions, so here the destructor has a timer to remove.
    debouncer.run(record("b"));
  }  // destroyed with "b" pending
  scheduler_.advance(1s);
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(DebouncerTest, AnActionMayScheduleTheNextOne) {
  Debouncer debouncer(300ms, scheduler_);
  debouncer.run([&] {
    ran_.push_back("first");
    // Called while the first action is still running, this has to start a period of its own,
    // ending at 600 ms.
    debouncer.run(record("second"));
  });
  scheduler_.advance(300ms);
  EXPECT_EQ(ran_, std::vector<std::string>{"first"});
  scheduler_.advance(300ms);
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace zorv
