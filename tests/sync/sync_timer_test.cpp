/*
 * Checks which job a periodic sync timer picks on each tick and how it counts ticks. The job
 * depends on n, the tick count plus one, through ruleFor(). The run tests drive the timer with a
 * manual scheduler and log every callback as "name@n", so one string shows both the chosen job and
 * the count.
 */
#include "sync/sync_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/manual_scheduler.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using Rule = SyncTimer::Rule;

// Multiples of 31 win over the others, then 23, then 29: 667 is divisible by 23 and 29 and gets
// second, while 899 is divisible by 29 and 31 and gets third.
TEST(SyncTimerTest, FirstRuleThatHoldsDecides) {
  const struct {
    std::int64_t n;
    Rule rule;
  } cases[] = {
      {2, Rule::ordinary},  {23, Rule::second},  {29, Rule::first},
      {31, Rule::third},    {667, Rule::second},  // 23 · 29
      {713, Rule::third},                         // 23 · 31
      {899, Rule::third},                         // 29 · 31
      {20677, Rule::third},                       // 23 · 29 · 31
      {30, Rule::ordinary},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SyncTimer::ruleFor(c.n), c.rule) << "n = " << c.n;
}

class SyncTimerRunTest : public ::testing::Test {
 protected:
  std::function<void()> record(std::string name) {
    // timer_ is read when the callback runs, not when it is made, since record() is called before
    // the timer exists.
    return [this, name] { calls_.push_back(name + "@" + std::to_string(timer_->tickCount() + 1)); };
  }

  ManualScheduler scheduler_;
  std::vector<std::string> calls_;
  // Declared last so that it is destroyed before the scheduler and the log its callbacks use.
  std::unique_ptr<SyncTimer> timer_;
};

TEST_F(SyncTimerRunTest, TicksCountPeriodsFromTheStartIncludingMissedOnes) {
  timer_ = std::make_unique<SyncTimer>(2s, record("queue"), record("flows"), record("drops"),
                                       record("deleted"), scheduler_);
  EXPECT_TRUE(timer_->isActive());
  // One millisecond short of the period nothing has run, so construction itself fires no job. The
  // first tick then logs n = 2.
  scheduler_.advance(1999ms);
  EXPECT_TRUE(calls_.empty());
  scheduler_.advance(1ms);
  EXPECT_EQ(calls_, std::vector<std::string>{"queue@2"});

  // The loop was busy for 40 seconds: the late tick counts every missed period, so it is
  // tick 22 (n = 23) and lists the drops.
  const std::int64_t start = scheduler_.clock().nowMicros() - 2'000'000;
  scheduler_.setNowMicros(start + 44'000'000);
  scheduler_.runPending();
  EXPECT_EQ(calls_.back(), "drops@23");

  // Back on the grid: the next firing is the next whole period.
  calls_.clear();
  // The clock reaches 46 s, which is 23 periods, so n = 24. One call is expected, with no replay
  // of missed ticks.
  scheduler_.advance(2s);
  EXPECT_EQ(calls_, std::vector<std::string>{"queue@24"});
  scheduler_.advance(12s);  // n = 25 … 30
  scheduler_.advance(2s);   // n = 31
  EXPECT_EQ(calls_.back(), "deleted@31");
}

TEST_F(SyncTimerRunTest, StartWhileRunningKeepsTheCountAndStopEndsTicks) {
  timer_ = std::make_unique<SyncTimer>(2s, record("queue"), record("flows"), record("drops"),
                                       record("deleted"), scheduler_);
  scheduler_.advance(4s);
  // Two ticks have passed. Had start() reset the count, the next call would log queue@2 instead of
  // queue@4.
  timer_->start();
  scheduler_.advance(2s);
  EXPECT_EQ(calls_.back(), "queue@4");
  timer_->stop();
  EXPECT_FALSE(timer_->isActive());
  scheduler_.advance(10s);
  EXPECT_EQ(calls_.size(), 3u);
  EXPECT_EQ(scheduler_.pendingTimers(), 0u);
}

}  // namespace
}  // namespace zorv
