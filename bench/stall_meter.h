#pragma once

// The largest gap between the ticks of a 5 ms timer on the GLib main loop: how long the loop was
// kept from running. Beside it, the most processor time the loop's thread used between two ticks:
// the work that kept the loop, without the time the thread waited for a core on a busy machine.
#include <glib.h>

#include <algorithm>
#include <ctime>

namespace zorv::bench {

class StallMeter {
 public:
  StallMeter() { source_ = g_timeout_add(5, &StallMeter::tick, this); }
  ~StallMeter() { g_source_remove(source_); }
  StallMeter(const StallMeter&) = delete;
  StallMeter& operator=(const StallMeter&) = delete;

  void reset() {
    last_ = g_get_monotonic_time();
    lastBusy_ = threadMicros();
    longest_ = 0;
    longestBusy_ = 0;
  }
  double longestMillis() const { return static_cast<double>(longest_) / 1000.0; }
  double longestBusyMillis() const { return static_cast<double>(longestBusy_) / 1000.0; }

 private:
  static gint64 threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<gint64>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
  }

  static gboolean tick(gpointer self) {
    auto* meter = static_cast<StallMeter*>(self);
    const gint64 now = g_get_monotonic_time();
    const gint64 busy = threadMicros();
    meter->longest_ = std::max(meter->longest_, now - meter->last_);
    meter->longestBusy_ = std::max(meter->longestBusy_, busy - meter->lastBusy_);
    meter->last_ = now;
    meter->lastBusy_ = busy;
    return G_SOURCE_CONTINUE;
  }

  guint source_ = 0;
  gint64 last_ = g_get_monotonic_time();
  gint64 lastBusy_ = threadMicros();
  gint64 longest_ = 0;
  gint64 longestBusy_ = 0;
};

}  // namespace zorv::bench
