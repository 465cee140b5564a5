#pragma once

#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "notes/drop_search_text.h"
#include "runtime/scheduler.h"

namespace zorv {

// Makes the search texts of many drops on worker threads (one fewer than the process has cores,
// so that the loop keeps one), from snapshots of their record texts taken on the loop. Results
// become available in chunks while the work goes on; the loop takes them when it next needs them
// and is told when all are made.
// Destroying the worker stops the threads and waits for them, so nothing reaches the loop on its
// behalf afterwards.
class SearchTextWorker {
 public:
  struct Source {
    std::string key;
    std::uint64_t revision = 0;
    std::shared_ptr<const std::string> text;
  };
  struct Result {
    std::string key;
    std::uint64_t revision = 0;
    DropSearchText texts;
  };

  SearchTextWorker() = default;
  ~SearchTextWorker();
  SearchTextWorker(const SearchTextWorker&) = delete;
  SearchTextWorker& operator=(const SearchTextWorker&) = delete;

  // Starts a run over the sources; `done` runs on the scheduler's loop once every text is made.
  // A record that does not read is skipped: whoever needs its texts makes them and hears why.
  void start(std::vector<Source> sources, std::function<void()> done,
             Scheduler& scheduler = currentScheduler());
  // Whether a run was started and its end has not reached the loop yet.
  bool isRunning() const { return running_; }
  // The texts made since the last call.
  std::vector<Result> takeReady();

  // Resumes the awaiting coroutine on the loop once the run has ended (after `done`), at once
  // when none runs: a search that needs every text waits for them instead of making them on the
  // loop. A worker destroyed first never resumes it.
  class Finished {
   public:
    explicit Finished(SearchTextWorker& worker) : worker_(worker) {}
    bool await_ready() const { return !worker_.running_; }
    void await_suspend(std::coroutine_handle<> waiting) { worker_.waiting_.push_back(waiting); }
    void await_resume() const {}

   private:
    SearchTextWorker& worker_;
  };
  Finished finished() { return Finished(*this); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool cancelled = false;
    bool finished = false;
    std::thread::id worker;
    std::vector<Result> ready;
  };

  void stop();

  std::shared_ptr<State> state_;
  bool running_ = false;
  std::vector<std::coroutine_handle<>> waiting_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zorv
