/*
 * Bridges a GIO callback to a waiting coroutine through a shared Pending, which outlives whichever
 * side ends first.
 */
#include "runtime/gio_awaiter.h"

#include <utility>

namespace zorv {

// Shared by the awaiter and the callback.
struct GioAwaiter::Pending {
  std::coroutine_handle<> waiting;
  GAsyncResult* result = nullptr;

  ~Pending() {
    if (result != nullptr)
      g_object_unref(result);
  }
};

namespace {

void completed(GObject*, GAsyncResult* result, gpointer data) {
  auto* holder = static_cast<std::shared_ptr<GioAwaiter::Pending>*>(data);
  const std::shared_ptr<GioAwaiter::Pending> pending = std::move(*holder);
  delete holder;
  // GIO's own reference may end with this callback, so Pending takes one for await_resume to hand
  // out.
  pending->result = G_ASYNC_RESULT(g_object_ref(result));
  // Emptied before resuming; otherwise an awaiter destroyed during resume would cancel the shared
  // cancellable.
  if (const std::coroutine_handle<> waiting = std::exchange(pending->waiting, {}))
    waiting.resume();
}

}  // namespace

GioAwaiter::GioAwaiter(GCancellable* cancellable, Start start)
    : cancellable_(G_CANCELLABLE(g_object_ref(cancellable))),
      start_(std::move(start)),
      pending_(std::make_shared<Pending>()) {}

GioAwaiter::~GioAwaiter() {
  if (pending_->waiting) {
    pending_->waiting = {};
    g_cancellable_cancel(cancellable_);
  }
  g_object_unref(cancellable_);
}

void GioAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  pending_->waiting = waiting;
  // The callback gets its own heap-allocated reference, which completed deletes.
  start_(cancellable_, &completed, new std::shared_ptr<Pending>(pending_));
}

GAsyncResult* GioAwaiter::await_resume() const noexcept {
  return pending_->result;
}

}  // namespace zorv
