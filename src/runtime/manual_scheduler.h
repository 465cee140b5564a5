#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "runtime/scheduler.h"

namespace zorv {

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t micros) : micros_(micros) {}
  std::int64_t nowMicros() const override { return micros_; }
  void setMicros(std::int64_t micros) { micros_ = micros; }

 private:
  std::int64_t micros_;
};

// A scheduler for tests: timers fire only while the test advances time, in order of their due
// time, and the clock shows each timer's due time while it runs.
class ManualScheduler final : public Scheduler {
 public:
  // 2025-01-01 00:00:00 UTC unless told otherwise.
  explicit ManualScheduler(std::int64_t startMicros = 1735689600000000);

  TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> action) override;
  void cancelTimer(TimerId id) override;
  void post(std::function<void()> action) override;
  // Runs posted work and moves time to the next timer until the predicate holds. Throws when
  // nothing is left that could make it hold.
  void runUntil(const std::function<bool()>& done) override;
  const Clock& clock() const override { return clock_; }

  // Moves time forward, firing every timer that falls due on the way and running posted work.
  void advance(std::chrono::milliseconds by);
  // Runs posted work and the timers due now.
  void runPending();
  std::size_t pendingTimers() const { return timers_.size(); }
  void setNowMicros(std::int64_t micros) { clock_.setMicros(micros); }

 private:
  using TimerKey = std::pair<std::int64_t, TimerId>;  // due time, then start order

  bool runPosted();
  bool fireNextDueBy(std::int64_t limit);

  ManualClock clock_;
  TimerId nextId_ = 1;
  std::map<TimerKey, std::function<void()>> timers_;
  std::mutex postedMutex_;
  std::condition_variable postedChanged_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace zorv
