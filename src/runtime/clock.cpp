/*
 * Reads wall time from GLib and finds the active clock through the current scheduler.
 */
#include "runtime/clock.h"

#include <glib.h>

#include "runtime/scheduler.h"

namespace zorv {

std::int64_t SystemClock::nowMicros() const {
  return g_get_real_time();
}

const Clock& currentClock() {
  return currentScheduler().clock();
}

}  // namespace zorv
