#pragma once

#include <exception>
#include <utility>

#include "runtime/task.h"

namespace zorv {

namespace detail {

// A coroutine that starts at once and frees itself when it ends.
struct DetachedCoroutine {
  struct promise_type {
    DetachedCoroutine get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
};

void logEscapedException(std::exception_ptr error);

template <typename T>
DetachedCoroutine runDetached(Task<T> task) {
  std::exception_ptr error;
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  if (error)
    logEscapedException(error);
}

}  // namespace detail

// Starts a task that nobody awaits. An exception that escapes it is logged, never swallowed.
template <typename T>
void spawn(Task<T> task) {
  detail::runDetached(std::move(task));
}

}  // namespace zorv
