#include "storage/debounced_change_listener.h"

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
// `index` holds the position of each key in `pending`, so a burst of many records merges in
// linear time.
void mergeChanges(ChangeBatch& pending, std::unordered_map<std::string, std::size_t>& index,
                  const ChangeBatch& batch) {
  for (const RecordChange& change : batch) {
    const auto [position, added] = index.try_emplace(change.key, pending.size());
    if (added)
      pending.push_back(change);
    else
      pending[position->second].newValue = change.newValue;  // the first old value, the last new
  }
}

}  // namespace

DebouncedChangeListener::DebouncedChangeListener(Database& database, std::string store,
                                                 Handler handler, Scheduler& scheduler,
                                                 std::chrono::milliseconds quietPeriod)
    : store_(std::move(store)), handler_(std::move(handler)), debouncer_(quietPeriod, scheduler) {
  subscription_ = database.listen(store_, [this](const ChangeBatch& batch) {
    mergeChanges(pending_, pendingIndex_, batch);
    debouncer_.run([this] {
      pendingIndex_.clear();
      spawn(runHandler(handler_, store_, std::exchange(pending_, {})));
    });
  });
}

}  // namespace zorv
