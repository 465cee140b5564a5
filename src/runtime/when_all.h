#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/spawn.h"
#include "runtime/task.h"

namespace zorv {

namespace detail {

template <typename T>
struct WhenAllState {
  std::vector<std::optional<T>> results;
  std::exception_ptr error;
  std::size_t left = 0;
  std::coroutine_handle<> waiting;
};

template <typename T>
DetachedCoroutine runInto(Task<T> task, std::shared_ptr<WhenAllState<T>> state, std::size_t at) {
  try {
    state->results[at].emplace(co_await std::move(task));
  } catch (...) {
    if (!state->error)
      state->error = std::current_exception();
  }
  if (--state->left == 0) {
    if (const std::coroutine_handle<> waiting = std::exchange(state->waiting, {}))
      waiting.resume();
  }
}

// Resumes the caller when the last task has ended; a caller destroyed meanwhile is forgotten.
template <typename T>
class WhenAllAwaiter {
 public:
  explicit WhenAllAwaiter(std::shared_ptr<WhenAllState<T>> state) : state_(std::move(state)) {}
  WhenAllAwaiter(const WhenAllAwaiter&) = delete;
  WhenAllAwaiter& operator=(const WhenAllAwaiter&) = delete;
  ~WhenAllAwaiter() { state_->waiting = {}; }

  bool await_ready() const noexcept { return state_->left == 0; }
  void await_suspend(std::coroutine_handle<> waiting) { state_->waiting = waiting; }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<WhenAllState<T>> state_;
};

}  // namespace detail

// Runs the tasks at the same time and gives their results in the tasks' order once all have
// ended. The first exception is rethrown after all have ended.
template <typename T>
Task<std::vector<T>> whenAll(std::vector<Task<T>> tasks) {
  auto state = std::make_shared<detail::WhenAllState<T>>();
  state->results.resize(tasks.size());
  state->left = tasks.size() + 1;  // held open until every task has started
  for (std::size_t i = 0; i < tasks.size(); ++i)
    detail::runInto(std::move(tasks[i]), state, i);
  --state->left;
  {
    detail::WhenAllAwaiter<T> awaiter(state);
    co_await awaiter;
  }
  if (state->error)
    std::rethrow_exception(state->error);
  std::vector<T> results;
  results.reserve(state->results.size());
  for (std::optional<T>& result : state->results)
    results.push_back(std::move(*result));
  co_return results;
}

}  // namespace zorv
