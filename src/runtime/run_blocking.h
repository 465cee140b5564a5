#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "runtime/scheduler.h"
#include "runtime/task.h"
#include "runtime/worker_threads.h"

namespace zorv {

namespace detail {

template <typename R>
struct BlockingResult {
  std::optional<R> value;
  void store(auto& fn) { value.emplace(fn()); }
  R take() { return std::move(*value); }
};

template <>
struct BlockingResult<void> {
  void store(auto& fn) { fn(); }
  void take() {}
};

// Runs a function on a worker thread and resumes the waiting coroutine on the loop. Only the
// result crosses threads; the state is shared so that a coroutine destroyed meanwhile is never
// resumed.
template <typename F>
class BlockingAwaiter {
 public:
  using Result = std::invoke_result_t<F&>;

  explicit BlockingAwaiter(F fn) : state_(std::make_shared<State>(std::move(fn))) {}
  BlockingAwaiter(const BlockingAwaiter&) = delete;
  BlockingAwaiter& operator=(const BlockingAwaiter&) = delete;
  ~BlockingAwaiter() { state_->waiting = {}; }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    state_->waiting = waiting;
    Scheduler* scheduler = &currentScheduler();
    WorkerThreads::instance().start([state = state_, scheduler] {
      try {
        state->result.store(state->fn);
      } catch (...) {
        state->error = std::current_exception();
      }
      // The waiter resumes only once this thread has ended, so that the program cannot finish
      // and tear down what the thread's last steps still use.
      scheduler->post([state, worker = std::this_thread::get_id()] {
        WorkerThreads::instance().join(worker);
        if (state->waiting)
          state->waiting.resume();
      });
    });
  }
  Result await_resume() {
    if (state_->error)
      std::rethrow_exception(state_->error);
    return state_->result.take();
  }

 private:
  struct State {
    explicit State(F f) : fn(std::move(f)) {}
    F fn;
    BlockingResult<Result> result;
    std::exception_ptr error;
    std::coroutine_handle<> waiting;  // read and written on the loop thread only
  };
  std::shared_ptr<State> state_;
};

}  // namespace detail

// Moves a pure CPU or file function off the loop (key derivation, large writes) and resumes with
// its result, or its exception, on the loop.
template <typename F>
Task<std::invoke_result_t<F&>> runBlocking(F fn) {
  co_return co_await detail::BlockingAwaiter<F>(std::move(fn));
}

}  // namespace zorv
