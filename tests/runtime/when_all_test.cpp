/*
 * Checks that whenAll runs a group of tasks side by side, gives results in the order of the tasks
 * and holds a failure back until the whole group has ended. Each task logs its value as it
 * finishes, so finishing order can be told from result order.
 */
#include "runtime/when_all.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/sleep.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

// Without a delay it finishes without suspending. A negative value is logged before the throw, so
// a failed task shows up in finished too.
Task<int> after(std::chrono::milliseconds delay, int value, std::vector<int>* finished) {
  if (delay > 0ms)
    co_await sleep(delay);
  finished->push_back(value);
  if (value < 0)
    throw std::runtime_error("failed");
  co_return value;
}

class WhenAllTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
  std::vector<int> finished_;
};

TEST_F(WhenAllTest, RunsTogetherAndGivesResultsInTaskOrder) {
  std::vector<Task<int>> tasks;
  tasks.push_back(after(300ms, 1, &finished_));
  tasks.push_back(after(0ms, 2, &finished_));
  tasks.push_back(after(100ms, 3, &finished_));
  const std::int64_t start = scheduler_.clock().nowMicros();
  EXPECT_EQ(blockOn(whenAll(std::move(tasks))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(finished_, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(scheduler_.clock().nowMicros() - start, 300'000);  // not 400 ms one after another
  // An empty group has to complete at once with no results.
  EXPECT_EQ(blockOn(whenAll(std::vector<Task<int>>{})), std::vector<int>{});
}

TEST_F(WhenAllTest, AFailureIsRethrownOnlyAfterEveryTaskEnded) {
  std::vector<Task<int>> tasks;
  tasks.push_back(after(10ms, -1, &finished_));
  tasks.push_back(after(500ms, 2, &finished_));
  EXPECT_THROW(blockOn(whenAll(std::move(tasks))), std::runtime_error);
  // The failure happens at 10 ms, yet the 2 from 500 ms is there.
  EXPECT_EQ(finished_, (std::vector<int>{-1, 2}));
}

}  // namespace
}  // namespace zorv
