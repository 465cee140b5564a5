#pragma once

#include <gio/gio.h>

#include <coroutine>
#include <functional>
#include <memory>

namespace zorv {

// Awaits one GIO-style asynchronous operation (one that ends in a GAsyncReadyCallback) on the
// loop and gives its GAsyncResult, for the operation's _finish function. Destroying the waiting
// coroutine cancels the operation; its late callback then resumes nobody.
class GioAwaiter {
 public:
  using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

  // The cancellable may be shared by the steps of one request.
  GioAwaiter(GCancellable* cancellable, Start start);
  ~GioAwaiter();
  GioAwaiter(const GioAwaiter&) = delete;
  GioAwaiter& operator=(const GioAwaiter&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting);
  // Owned by this awaiter; valid while it lives.
  GAsyncResult* await_resume() const noexcept;

  struct Pending;

 private:
  GCancellable* cancellable_;
  Start start_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace zorv
