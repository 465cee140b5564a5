#include "storage/debounced_change_listener.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "runtime/logger.h"
#include "runtime/spawn.h"

namespace zorv {

namespace {

// Owns a copy of the handler, so a lambda coroutine's captures outlive its run even when the
// listener is gone. Errors of other kinds reach spawn, which logs them too.
Task<void> runHandler(DebouncedChangeListener::Handler handler, std::string store,
                      ChangeBatch batch) {
  try {
    Task<void> run = handler(std::move(batch));
    co_await run;
  } catch (const std::exception& error) {
    logError("handling changes of store " + store + " failed: " + error.what());
  }
}

// Adds a batch to the changes still waiting.
void mergeChanges(ChangeBatch& pending, const ChangeBatch& batch) {
  for (const RecordChange& change : batch) {
    const auto same = std::find_if(pending.begin(), pending.end(), [&change](const auto& earlier) {
      return earlier.key == change.key;
    });
    if (same == pending.end()) {
      pending.push_back(change);
    } else {
      same->newValue = change.newValue;  // the first old value and the last new one
    }
  }
}

}  // namespace

DebouncedChangeListener::DebouncedChangeListener(Database& database, std::string store,
                                                 Handler handler, Scheduler& scheduler,
                                                 std::chrono::milliseconds quietPeriod)
    : store_(std::move(store)), handler_(std::move(handler)), debouncer_(quietPeriod, scheduler) {
  subscription_ = database.listen(store_, [this](const ChangeBatch& batch) {
    mergeChanges(pending_, batch);
    debouncer_.run([this] { spawn(runHandler(handler_, store_, std::exchange(pending_, {}))); });
  });
}

}  // namespace zorv
