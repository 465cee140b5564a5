/*
 * Keeps at most one scheduler timer pending, replacing it on each new call.
 */
#include "runtime/debouncer.h"

#include <utility>

namespace zorv {

Debouncer::Debouncer(std::chrono::milliseconds delay, Scheduler& scheduler)
    : delay_(delay), scheduler_(scheduler) {}

Debouncer::~Debouncer() {
  dispose();
}

void Debouncer::run(std::function<void()> action) {
  dispose();
  timer_ = scheduler_.startTimer(delay_, [this, action = std::move(action)] {
    // Cleared first, so the action can call run again without cancelling the timer that just
    // fired.
    timer_.reset();
    action();
  });
}

void Debouncer::dispose() {
  if (timer_)
    scheduler_.cancelTimer(*std::exchange(timer_, std::nullopt));
}

}  // namespace zorv
