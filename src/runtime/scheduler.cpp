/*
 * Keeps the process-wide current scheduler, creating the GLib one on first use if none was set.
 */
#include "runtime/scheduler.h"

#include "runtime/glib_scheduler.h"

namespace zorv {
namespace {

Scheduler* current = nullptr;

}  // namespace

Scheduler& currentScheduler() {
  if (current == nullptr) {
    static GlibScheduler glibScheduler;
    current = &glibScheduler;
  }
  return *current;
}

// Asking for the current scheduler first means previous_ is never null. Nested scopes must end in
// reverse order to restore correctly.
ScopedScheduler::ScopedScheduler(Scheduler& scheduler) : previous_(&currentScheduler()) {
  current = &scheduler;
}

ScopedScheduler::~ScopedScheduler() {
  current = previous_;
}

}  // namespace zorv
