#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "runtime/scheduler.h"

namespace zorv {

// Runs only the newest action of a burst, `delay` after the last call.
class Debouncer {
 public:
  explicit Debouncer(std::chrono::milliseconds delay, Scheduler& scheduler = currentScheduler());
  ~Debouncer();
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  // Cancels the pending action, if any, and schedules this one.
  void run(std::function<void()> action);
  // Cancels the pending action; it never runs.
  void dispose();
  bool isPending() const { return timer_.has_value(); }
  std::chrono::milliseconds delay() const { return delay_; }

 private:
  std::chrono::milliseconds delay_;
  Scheduler& scheduler_;
  std::optional<Scheduler::TimerId> timer_;
};

}  // namespace zorv
