/*
 * Runs one of four callbacks per tick, using one-shot scheduler timers that are armed again each
 * time. Due times count from the start moment, so late ticks don't add up to drift.
 */
#include "sync/sync_timer.h"

#include <algorithm>
#include <utility>

namespace zorv {

// Test order matters: a count divisible by several intervals gets the third rule before the
// second, and the second before the first.
SyncTimer::Rule SyncTimer::ruleFor(std::int64_t n) {
  if (n % thirdEvery == 0)
    return Rule::third;
  if (n % secondEvery == 0)
    return Rule::second;
  if (n % firstEvery == 0)
    return Rule::first;
  return Rule::ordinary;
}

// The duration is at least 1 ms because fire divides by the period.
SyncTimer::SyncTimer(std::chrono::milliseconds duration, std::function<void()> callback,
                     std::function<void()> firstCallback, std::function<void()> secondCallback,
                     std::function<void()> thirdCallback, Scheduler& scheduler)
    : duration_(std::max(duration, std::chrono::milliseconds(1))),
      callback_(std::move(callback)),
      firstCallback_(std::move(firstCallback)),
      secondCallback_(std::move(secondCallback)),
      thirdCallback_(std::move(thirdCallback)),
      scheduler_(scheduler) {
  start();
}

SyncTimer::~SyncTimer() {
  stop();
}

void SyncTimer::start() {
  if (isActive())
    return;
  startMicros_ = scheduler_.clock().nowMicros();
  tickCount_ = 0;
  schedule();
}

void SyncTimer::stop() {
  if (timer_)
    scheduler_.cancelTimer(*timer_);
  timer_.reset();
}

void SyncTimer::schedule() {
  const std::int64_t period = duration_.count() * 1000;
  const std::int64_t due = startMicros_ + (tickCount_ + 1) * period;
  // The upper bound keeps a clock set back from stretching the wait beyond one period; rounding up
  // turns 699,600 microseconds into 700 ms.
  const std::int64_t wait =
      std::clamp<std::int64_t>(due - scheduler_.clock().nowMicros(), 0, period);
  timer_ =
      scheduler_.startTimer(std::chrono::milliseconds((wait + 999) / 1000), [this] { fire(); });
}

void SyncTimer::fire() {
  timer_.reset();
  const std::int64_t period = duration_.count() * 1000;
  // With a 1 s period, count 3 and 6.2 s elapsed, the count becomes 6 and the rule is chosen for
  // 7; skipped ticks run no callback.
  const std::int64_t elapsed = (scheduler_.clock().nowMicros() - startMicros_) / period;
  // Missed periods count; a clock set back never makes the count go backwards.
  tickCount_ = std::max(tickCount_ + 1, elapsed);
  // Armed before the callback, so a callback that calls stop cancels the next tick.
  schedule();
  switch (ruleFor(tickCount_ + 1)) {
    case Rule::third:
      thirdCallback_();
      break;
    case Rule::second:
      secondCallback_();
      break;
    case Rule::first:
      firstCallback_();
      break;
    case Rule::ordinary:
      callback_();
      break;
  }
}

}  // namespace zorv
