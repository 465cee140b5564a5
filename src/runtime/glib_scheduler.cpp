/*
 * Runs timers and posted actions as GLib sources. Each timer's PendingTimer belongs to its source,
 * while sources_ maps the scheduler's own ids to the sources that have not fired yet.
 */
#include "runtime/glib_scheduler.h"

#include <glib.h>

#include <memory>

namespace zorv {

struct GlibScheduler::PendingTimer {
  GlibScheduler* scheduler;
  TimerId id;
  std::function<void()> action;
};

GlibScheduler::~GlibScheduler() {
  // Removing a source also deletes its PendingTimer, so no timer can reach a destroyed scheduler.
  for (const auto& [id, source] : sources_)
    g_source_remove(source);
}

int GlibScheduler::fire(void* data) {
  auto* timer = static_cast<PendingTimer*>(data);
  timer->scheduler->sources_.erase(timer->id);
  // The action may start new timers or cancel others, so it runs after the bookkeeping.
  auto action = std::move(timer->action);
  action();
  return G_SOURCE_REMOVE;
}

Scheduler::TimerId GlibScheduler::startTimer(std::chrono::milliseconds delay,
                                             std::function<void()> action) {
  const TimerId id = nextId_++;
  auto timer = std::make_unique<PendingTimer>(PendingTimer{this, id, std::move(action)});
  // A negative delay becomes 0 and fires on a coming loop turn, never inside startTimer.
  const auto interval =
      static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
  const guint source =
      g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &GlibScheduler::fire, timer.release(),
                         [](gpointer data) { delete static_cast<PendingTimer*>(data); });
  sources_.emplace(id, source);
  return id;
}

void GlibScheduler::cancelTimer(TimerId id) {
  const auto it = sources_.find(id);
  // A timer that has fired or was cancelled is no longer listed, so cancelling it again does
  // nothing.
  if (it == sources_.end())
    return;
  g_source_remove(it->second);
  sources_.erase(it);
}

void GlibScheduler::post(std::function<void()> action) {
  auto posted = std::make_unique<std::function<void()>>(std::move(action));
  // GLib allows this from any thread, which worker threads rely on to return to the loop. Default
  // priority ranks posted work with the timers.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      posted.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GlibScheduler::runUntil(const std::function<bool()>& done) {
  // Blocks until a source is ready, so the predicate is checked again only after the loop has
  // woken.
  while (!done())
    g_main_context_iteration(nullptr, TRUE);
}

}  // namespace zorv
