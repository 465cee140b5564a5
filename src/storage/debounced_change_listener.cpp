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

}  // namespace

DebouncedChangeListener::DebouncedChangeListener(Database& database, std::string store,
                                                 Handler handler, Scheduler& scheduler,
                                                 std::chrono::milliseconds quietPeriod)
    : store_(std::move(store)), handler_(std::move(handler)), debouncer_(quietPeriod, scheduler) {
  subscription_ = database.listen(store_, [this](const ChangeBatch& batch) {
    debouncer_.run([this, batch] { spawn(runHandler(handler_, store_, batch)); });
  });
}

}  // namespace zorv
