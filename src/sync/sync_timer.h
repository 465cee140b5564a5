#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/scheduler.h"

namespace zorv {

// The periodic driver of sync. Tick n (the count of whole periods since the start, this one
// and any missed while the loop was busy included, plus one; the first firing is n = 2) runs the
// first rule that holds: n divisible by 31 → third callback, by 23 → second, by 29 → first,
// otherwise the ordinary callback. Callbacks must not block: ticks never wait for each other.
class SyncTimer {
 public:
  static constexpr int firstEvery = 29;
  static constexpr int secondEvery = 23;
  static constexpr int thirdEvery = 31;

  enum class Rule { ordinary, first, second, third };
  static Rule ruleFor(std::int64_t n);

  // Starts at once.
  SyncTimer(std::chrono::milliseconds duration, std::function<void()> callback,
            std::function<void()> firstCallback, std::function<void()> secondCallback,
            std::function<void()> thirdCallback, Scheduler& scheduler = currentScheduler());
  ~SyncTimer();
  SyncTimer(const SyncTimer&) = delete;
  SyncTimer& operator=(const SyncTimer&) = delete;

  // Starts counting afresh unless the timer runs already.
  void start();
  void stop();
  bool isActive() const { return timer_.has_value(); }
  // Whole periods counted since the start.
  std::int64_t tickCount() const { return tickCount_; }

 private:
  void schedule();
  void fire();

  std::chrono::milliseconds duration_;
  std::function<void()> callback_;
  std::function<void()> firstCallback_;
  std::function<void()> secondCallback_;
  std::function<void()> thirdCallback_;
  Scheduler& scheduler_;
  std::optional<Scheduler::TimerId> timer_;
  std::int64_t startMicros_ = 0;
  std::int64_t tickCount_ = 0;
};

}  // namespace zorv
