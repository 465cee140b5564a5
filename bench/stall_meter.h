#pragma once

// The largest gap between the ticks of a 5 ms timer on the GLib main loop: how long the loop was
// kept from running.
#include <glib.h>

#include <algorithm>

namespace zorv::bench {

class StallMeter {
 public:
  StallMeter() { source_ = g_timeout_add(5, &StallMeter::tick, this); }
  ~StallMeter() { g_source_remove(source_); }
  StallMeter(const StallMeter&) = delete;
  StallMeter& operator=(const StallMeter&) = delete;

  void reset() {
    last_ = g_get_monotonic_time();
    longest_ = 0;
  }
  double longestMillis() const { return static_cast<double>(longest_) / 1000.0; }

 private:
  static gboolean tick(gpointer self) {
    auto* meter = static_cast<StallMeter*>(self);
    const gint64 now = g_get_monotonic_time();
    meter->longest_ = std::max(meter->longest_, now - meter->last_);
    meter->last_ = now;
    return G_SOURCE_CONTINUE;
  }

  guint source_ = 0;
  gint64 last_ = g_get_monotonic_time();
  gint64 longest_ = 0;
};

}  // namespace zorv::bench
