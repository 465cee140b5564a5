#include "notes/search_text_worker.h"

#include <exception>
#include <utility>

#include "runtime/worker_threads.h"

namespace zorv {
namespace {

// Texts handed over at once: small enough that a keystroke during the run finds most of them.
constexpr std::size_t kChunk = 512;

}  // namespace

SearchTextWorker::~SearchTextWorker() {
  stop();
}

void SearchTextWorker::stop() {
  if (!state_)
    return;
  std::thread::id worker;
  {
    std::unique_lock lock(state_->mutex);
    state_->cancelled = true;
    state_->finishedChanged.wait(lock, [this] { return state_->finished; });
    worker = state_->worker;
  }
  WorkerThreads::instance().join(worker);
  state_.reset();
  running_ = false;
}

void SearchTextWorker::start(std::vector<Source> sources, std::function<void()> done,
                             Scheduler& scheduler) {
  stop();
  state_ = std::make_shared<State>();
  running_ = true;
  auto finish = [this, alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
    if (alive.expired())
      return;
    running_ = false;
    done();
  };
  WorkerThreads::instance().start(
      [state = state_, sources = std::move(sources), &scheduler, finish = std::move(finish)] {
        {
          const std::lock_guard lock(state->mutex);
          state->worker = std::this_thread::get_id();
        }
        std::vector<Result> chunk;
        const auto handOver = [&] {
          const std::lock_guard lock(state->mutex);
          for (Result& result : chunk)
            state->ready.push_back(std::move(result));
          chunk.clear();
          return state->cancelled;
        };
        for (const Source& source : sources) {
          try {
            chunk.push_back(Result{source.key, source.revision, dropSearchText(*source.text)});
          } catch (const std::exception&) {
            // Left to the search that needs this record, which reports the error.
            continue;
          }
          if (chunk.size() == kChunk && handOver())
            break;
        }
        handOver();
        const std::lock_guard lock(state->mutex);
        state->finished = true;
        // Posted while the lock is held: stop() cannot return, and the loop's owner cannot go,
        // before the post is made.
        if (!state->cancelled) {
          scheduler.post([worker = state->worker, finish] {
            WorkerThreads::instance().join(worker);
            finish();
          });
        }
        state->finishedChanged.notify_all();
      });
}

std::vector<SearchTextWorker::Result> SearchTextWorker::takeReady() {
  if (!state_)
    return {};
  const std::lock_guard lock(state_->mutex);
  return std::exchange(state_->ready, {});
}

}  // namespace zorv
