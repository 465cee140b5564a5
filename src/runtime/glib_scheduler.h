/*
 * Declares the scheduler that drives the application from GLib's loop, without exposing GLib's
 * headers to its users.
 */
#pragma once

#include <unordered_map>

#include "runtime/scheduler.h"

namespace zorv {

// Timers on GLib's default main context and the system clock.
class GlibScheduler final : public Scheduler {
 public:
  GlibScheduler() = default;
  ~GlibScheduler() override;
  GlibScheduler(const GlibScheduler&) = delete;
  GlibScheduler& operator=(const GlibScheduler&) = delete;

  TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> action) override;
  void cancelTimer(TimerId id) override;
  void post(std::function<void()> action) override;
  void runUntil(const std::function<bool()>& done) override;
  const Clock& clock() const override { return clock_; }

 private:
  struct PendingTimer;
  // Has the shape of a GSourceFunc in plain types: gboolean is int and gpointer is void*.
  static int fire(void* data);

  SystemClock clock_;
  TimerId nextId_ = 1;
  // Holds only timers still waiting; fire and cancelTimer erase their entry.
  std::unordered_map<TimerId, unsigned> sources_;
};

}  // namespace zorv
