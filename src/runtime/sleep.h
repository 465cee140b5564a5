#pragma once

#include <chrono>
#include <coroutine>

#include "runtime/scheduler.h"

namespace zorv {

// Awaitable pause on the current scheduler. Destroying the waiting coroutine cancels the timer.
class SleepAwaiter {
 public:
  explicit SleepAwaiter(std::chrono::milliseconds delay) : delay_(delay) {}
  SleepAwaiter(const SleepAwaiter&) = delete;
  SleepAwaiter& operator=(const SleepAwaiter&) = delete;
  ~SleepAwaiter();

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting);
  void await_resume() noexcept {}

 private:
  std::chrono::milliseconds delay_;
  Scheduler* scheduler_ = nullptr;
  Scheduler::TimerId timer_ = 0;
  bool pending_ = false;
};

inline SleepAwaiter sleep(std::chrono::milliseconds delay) {
  return SleepAwaiter(delay);
}

// Lets a closing dialog finish before the next step.
inline SleepAwaiter uiDelay() {
  return SleepAwaiter(std::chrono::milliseconds(200));
}

}  // namespace zorv
