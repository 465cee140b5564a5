/*
 * Suspends a coroutine until a scheduler timer fires.
 */
#include "runtime/sleep.h"

namespace zorv {

SleepAwaiter::~SleepAwaiter() {
  if (pending_)
    scheduler_->cancelTimer(timer_);
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  scheduler_ = &currentScheduler();
  pending_ = true;
  timer_ = scheduler_->startTimer(delay_, [this, waiting] {
    // Cleared before resuming, because the resumed coroutine may destroy this awaiter.
    pending_ = false;
    waiting.resume();
  });
}

}  // namespace zorv
