#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>

#include "runtime/debouncer.h"
#include "runtime/scheduler.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/database.h"
#include "storage/record_change.h"

namespace zorv {

// Hands a store's committed batches to a handler, at most once per quiet period, so a stream of
// edits runs the handler once. The batches of a burst are merged (per record: the first old value
// and the last new one), so no record changed during the burst is missed by the counts or the
// sync queue. A handler run that fails is logged; the next batch runs the handler again.
class DebouncedChangeListener {
 public:
  using Handler = std::function<Task<void>(ChangeBatch)>;
  static constexpr std::chrono::milliseconds kQuietPeriod{1000};

  DebouncedChangeListener(Database& database, std::string store, Handler handler,
                          Scheduler& scheduler = currentScheduler(),
                          std::chrono::milliseconds quietPeriod = kQuietPeriod);
  DebouncedChangeListener(const DebouncedChangeListener&) = delete;
  DebouncedChangeListener& operator=(const DebouncedChangeListener&) = delete;

  // Whether a batch is waiting for its quiet period to end.
  bool isPending() const { return debouncer_.isPending(); }

 private:
  std::string store_;
  Handler handler_;
  Debouncer debouncer_;
  ChangeBatch pending_;
  std::unordered_map<std::string, std::size_t> pendingIndex_;
  // Last, so it ends first and no batch arrives at a half-destroyed listener.
  Subscription subscription_;
};

}  // namespace zorv
