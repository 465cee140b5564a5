#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "runtime/clock.h"

namespace zorv {

// Timers and the hand-over of work to the event loop. Production code uses the GLib main loop;
// tests swap in a manual scheduler whose time only moves when the test says so.
class Scheduler {
 public:
  using TimerId = std::uint64_t;

  virtual ~Scheduler() = default;

  // Runs the action once on the loop after the delay.
  virtual TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> action) = 0;
  // Drops a pending timer; does nothing for one that already fired or was cancelled.
  virtual void cancelTimer(TimerId id) = 0;
  // Runs the action on the loop soon. The only member that other threads may call.
  virtual void post(std::function<void()> action) = 0;
  // Runs the loop until the predicate holds.
  virtual void runUntil(const std::function<bool()>& done) = 0;
  virtual const Clock& clock() const = 0;
};

// The scheduler that timers, sleeps and debouncers use; the GLib one unless a test set another.
Scheduler& currentScheduler();

// Makes a scheduler current for the lifetime of this object.
class ScopedScheduler {
 public:
  explicit ScopedScheduler(Scheduler& scheduler);
  ~ScopedScheduler();
  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

 private:
  Scheduler* previous_;
};

}  // namespace zorv
