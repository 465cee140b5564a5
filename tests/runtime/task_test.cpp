/*
 * Checks coroutine tasks through their whole life: lazy start, awaiting one another, exceptions,
 * sleeping, detached running and work on other threads. The fixture puts a manual scheduler in
 * scope, so sleeping tasks wake when its time moves. Tests either advance that time by hand after
 * spawn, or use blockOn, which drives a task to its end and returns its result or rethrows its
 * exception.
 */
#include "runtime/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/run_blocking.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "runtime/worker_threads.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

Task<int> answer(int value) {
  co_return value;
}

Task<long> sumOfInlineAwaits(int count) {
  long sum = 0;
  for (int i = 0; i < count; ++i)
    sum += co_await answer(i);
  co_return sum;
}

// Each level adds 1 on the way back: nested(2) awaits nested(1), which awaits nested(0), giving 0,
// 1 and then 2.
Task<int> nested(int depth) {
  if (depth == 0)
    co_return 0;
  const int below = co_await nested(depth - 1);
  co_return below + 1;
}

Task<int> failing() {
  // The sleep makes the throw happen after a suspension, so the exception has to travel through a
  // chain that was resumed later.
  co_await sleep(10ms);
  throw std::runtime_error("disk on fire");
}

Task<std::string> catchesFromChild() {
  try {
    co_await failing();
  } catch (const std::runtime_error& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "not caught";
}

class TaskTest : public ::testing::Test {
 protected:
  // Declared before scope_, which refers to it, so that the scope ends while the scheduler still
  // exists.
  ManualScheduler scheduler_;
  ScopedScheduler scope_{scheduler_};
};

// A million awaits that finish inline must not grow the stack, whatever the optimisation level.
TEST_F(TaskTest, LongChainOfInlineAwaitsDoesNotOverflow) {
  constexpr int kCount = 1'000'000;
  // The sum of 0 to n - 1 is n * (n - 1) / 2, for example 0 + 1 + 2 + 3 = 6 for n = 4. The cast
  // comes before the product, which at about 10^12 would overflow a 32-bit int.
  EXPECT_EQ(blockOn(sumOfInlineAwaits(kCount)), static_cast<long>(kCount) * (kCount - 1) / 2);
  EXPECT_EQ(blockOn(nested(2000)), 2000);
}

TEST_F(TaskTest, ExceptionsPropagateThroughAwaits) {
  EXPECT_EQ(blockOn(catchesFromChild()), "caught disk on fire");
  EXPECT_THROW(blockOn(failing()), std::runtime_error);
}

TEST_F(TaskTest, TaskIsLazyUntilAwaited) {
  bool started = false;
  // The flag is a parameter and not a capture: the closure dies at the end of this statement,
  // while the body runs later and finds its parameters in the coroutine frame.
  auto task = [](bool* flag) -> Task<void> {
    *flag = true;
    co_return;
  }(&started);
  EXPECT_FALSE(started);
  blockOn(std::move(task));
  EXPECT_TRUE(started);
}

TEST_F(TaskTest, SleepResumesOnlyWhenTimeHasPassed) {
  std::vector<std::string> events;
  spawn([](std::vector<std::string>* out) -> Task<void> {
    out->push_back("start");
    co_await sleep(300ms);
    out->push_back("after 300");
    co_await sleep(1000ms);
    out->push_back("after 1300");
    co_await uiDelay();
    out->push_back("after 1500");
  }(&events));
  // spawn runs the body at once, up to its first suspension.
  EXPECT_EQ(events, std::vector<std::string>{"start"});
  scheduler_.advance(299ms);
  EXPECT_EQ(events.size(), 1u);
  scheduler_.advance(1ms);
  EXPECT_EQ(events.back(), "after 300");
  scheduler_.advance(999ms);
  EXPECT_EQ(events.size(), 2u);
  scheduler_.advance(1ms);
  EXPECT_EQ(events.back(), "after 1300");
  scheduler_.advance(199ms);
  EXPECT_EQ(events.size(), 3u);
  scheduler_.advance(1ms);
  EXPECT_EQ(events.back(), "after 1500");
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(TaskTest, DestroyingASleepingTaskCancelsItsTimer) {
  {
    Task<void> outer = [](Task<int> inner) -> Task<void> { co_await inner; }(failing());
    // Start the chain without finishing it, then drop it while the inner task sleeps.
    auto awaiter = outer.operator co_await();
    EXPECT_TRUE(awaiter.await_suspend(std::noop_coroutine()));
    EXPECT_EQ(scheduler_.pendingTimers(), 1u);
  }
  // Dropping outer also destroys the inner task that it holds as a parameter, and with it the
  // sleep that owned the timer.
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

TEST_F(TaskTest, SpawnLogsAnEscapedException) {
  std::vector<std::string> lines;
  auto previous = setLogSink([&lines](LogLevel level, std::string_view line) {
    if (level == LogLevel::error)
      lines.emplace_back(line);
  });
  spawn(failing());
  EXPECT_TRUE(lines.empty());
  scheduler_.advance(10ms);
  // The sink is shared by the whole program and this one writes to a local vector, so the previous
  // one goes back before an ASSERT can leave the test early.
  setLogSink(std::move(previous));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("disk on fire"), std::string::npos);
}

TEST_F(TaskTest, RunBlockingRunsOffTheLoopAndResumesOnIt) {
  const auto loopThread = std::this_thread::get_id();
  auto task = [](std::thread::id loop) -> Task<bool> {
    const auto worker = co_await runBlocking([] { return std::this_thread::get_id(); });
    // The first half shows that the work ran on another thread, the second that the coroutine came
    // back to the loop's thread.
    co_return worker != loop&& std::this_thread::get_id() == loop;
  }(loopThread);
  EXPECT_TRUE(blockOn(std::move(task)));
  EXPECT_THROW(blockOn(runBlocking([]() -> int { throw std::runtime_error("bad file"); })),
               std::runtime_error);
  blockOn(runBlocking([] {}));
}

// Marks the end of a worker thread: a thread-local's destructor runs as the thread ends, after
// the work has handed back its result, as a library's per-thread clean-up does.
class ThreadEndMarker {
 public:
  explicit ThreadEndMarker(std::atomic<bool>& ended) : ended_(ended) {}
  ~ThreadEndMarker() {
    // The pause widens the gap between handing back the result and the end of the thread; a resume
    // that did not wait for the end would find ended still false.
    std::this_thread::sleep_for(50ms);
    ended_ = true;
  }

 private:
  std::atomic<bool>& ended_;
};

void markThreadEnd(std::atomic<bool>& ended) {
  // Built at the first call on a thread, with that call's flag, which therefore has to outlive the
  // thread.
  thread_local ThreadEndMarker marker(ended);
}

TEST_F(TaskTest, RunBlockingResumesOnlyOnceItsWorkerHasEnded) {
  std::atomic<bool> ended = false;
  blockOn(runBlocking([&ended] { markThreadEnd(ended); }));
  EXPECT_TRUE(ended);
}

TEST_F(TaskTest, AWorkerWhoseWaiterWentAwayIsJoinedBeforeExit) {
  std::atomic<bool> ended = false;
  std::promise<void> release;
  {
    Task<void> waiter = [](std::shared_future<void> gate, std::atomic<bool>& end) -> Task<void> {
      // The work copies gate, so it can go on waiting after the waiter's frame is destroyed; end
      // refers to the test's own variable, which lives until the join below.
      co_await runBlocking([gate, &end] {
        gate.wait();
        markThreadEnd(end);
      });
    }(release.get_future().share(), ended);
    auto awaiter = waiter.operator co_await();
    EXPECT_TRUE(awaiter.await_suspend(std::noop_coroutine()));
    // The waiter goes away with its worker still running; nobody picks up the result.
  }
  // Must come before joinAll, which would otherwise wait for a worker that is itself still waiting
  // at the gate.
  release.set_value();
  WorkerThreads::instance().joinAll();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace zorv
