#pragma once

#include <exception>
#include <optional>
#include <utility>

#include "runtime/scheduler.h"
#include "runtime/spawn.h"
#include "runtime/task.h"

namespace zorv {

namespace detail {

template <typename T>
struct BlockOnState {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};

template <>
struct BlockOnState<void> {
  std::exception_ptr error;
  bool done = false;
};

template <typename T>
DetachedCoroutine driveToEnd(Task<T> task, BlockOnState<T>* state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      state->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
}

}  // namespace detail

// Runs the current scheduler's loop until the task has finished; gives its result or rethrows.
// For the command line and tests: the application itself never blocks its loop.
template <typename T>
T blockOn(Task<T> task) {
  detail::BlockOnState<T> state;
  detail::driveToEnd(std::move(task), &state);
  currentScheduler().runUntil([&state] { return state.done; });
  if (state.error)
    std::rethrow_exception(state.error);
  if constexpr (!std::is_void_v<T>)
    return std::move(*state.value);
}

}  // namespace zorv
