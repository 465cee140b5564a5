#include "notes/search_text_worker.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "runtime/worker_threads.h"
#include "storage/usable_cores.h"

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
    // A waiter may start another run, which then has waiters of its own.
    for (const std::coroutine_handle<> waiting : std::exchange(waiting_, {}))
      waiting.resume();
  };
  // One core is left to the loop: with every core busy making texts, the window would stall.
  const std::size_t cores = std::max<std::size_t>(usableCores(), 2) - 1;
  const std::size_t parts =
      std::clamp<std::size_t>(sources.size() / kChunk, 1, std::min<std::size_t>(cores, 8));
  WorkerThreads::instance().start([state = state_, sources = std::move(sources), parts, &scheduler,
                                   finish = std::move(finish)] {
    {
      const std::lock_guard lock(state->mutex);
      state->worker = std::this_thread::get_id();
    }
    // Each part makes a contiguous share of the texts; the first runs on this thread.
    const auto makePart = [&](std::size_t part) {
      std::vector<Result> chunk;
      const auto handOver = [&] {
        const std::lock_guard lock(state->mutex);
        for (Result& result : chunk)
          state->ready.push_back(std::move(result));
        chunk.clear();
        return state->cancelled;
      };
      const std::size_t end = sources.size() * (part + 1) / parts;
      for (std::size_t i = sources.size() * part / parts; i < end; ++i) {
        const Source& source = sources[i];
        try {
          chunk.push_back(Result{source.key, source.revision, dropSearchText(*source.text)});
        } catch (const std::exception&) {
          // Left to the search that needs this record, which reports the error.
          continue;
        }
        if (chunk.size() == kChunk && handOver())
          return;
      }
      handOver();
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
      helpers.emplace_back(makePart, part);
    makePart(0);
    for (std::thread& helper : helpers)
      helper.join();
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
