#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zorv {

template <typename T = void>
class Task;

namespace detail {

// Shared by every promise. g++ 12 does not turn symmetric transfer into a tail call at -O0 or
// under sanitizers, so a long run of awaits that finish inline would overflow the stack. The
// awaiter therefore starts the child itself and resumes the parent only when the child really
// suspended; `finished` and `parentWaiting` tell the two cases apart.
struct TaskPromiseBase {
  std::coroutine_handle<> parent;
  std::exception_ptr error;
  bool finished = false;
  bool parentWaiting = false;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> self) noexcept {
      TaskPromiseBase& promise = self.promise();
      promise.finished = true;
      if (promise.parentWaiting) {
        // The parent may destroy this frame, so nothing here is touched afterwards.
        const std::coroutine_handle<> parent = promise.parent;
        parent.resume();
      }
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;

  Task<T> get_return_object() noexcept;
  template <typename U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T takeResult() {
    if (error)
      std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
  void takeResult() {
    if (error)
      std::rethrow_exception(error);
  }
};

}  // namespace detail

// A lazy coroutine on the event loop: it starts when awaited (or handed to `spawn`) and gives
// its result, or rethrows its exception, to the awaiting coroutine.
template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }

  class Awaiter {
   public:
    explicit Awaiter(Handle handle) : handle_(handle) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> parent) {
      if (!handle_)
        throw std::logic_error("awaiting an empty Task");
      promise_type& promise = handle_.promise();
      promise.parent = parent;
      handle_.resume();
      if (promise.finished)
        return false;  // finished inline: go on without a nested resume
      promise.parentWaiting = true;
      return true;
    }
    T await_resume() { return handle_.promise().takeResult(); }

   private:
    Handle handle_;
  };

  Awaiter operator co_await() && noexcept { return Awaiter(handle_); }
  Awaiter operator co_await() & noexcept { return Awaiter(handle_); }

 private:
  void destroy() {
    if (handle_)
      handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

namespace detail {

template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

}  // namespace detail
}  // namespace zorv
