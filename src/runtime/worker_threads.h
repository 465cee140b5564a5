#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zorv {

// The threads that run blocking work. None is detached: each is joined on the loop once its work
// has handed back its result, and joinAll() collects the rest (work whose waiter went away), so
// no worker is still running, or ending, while the process tears down its globals.
class WorkerThreads {
 public:
  static WorkerThreads& instance();
  ~WorkerThreads();

  // Runs the work on a new thread.
  void start(std::function<void()> work);
  // Waits for the thread to end (including its thread-local clean-up); nothing when it is not
  // a worker or was already joined.
  void join(std::thread::id worker);
  // Waits for every worker. Called before the process exits.
  void joinAll();

 private:
  WorkerThreads() = default;

  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

// Joins every worker when it goes out of scope: the first local of a program's main.
class JoinWorkersAtExit {
 public:
  JoinWorkersAtExit() { static_cast<void>(WorkerThreads::instance()); }
  ~JoinWorkersAtExit() { WorkerThreads::instance().joinAll(); }
  JoinWorkersAtExit(const JoinWorkersAtExit&) = delete;
  JoinWorkersAtExit& operator=(const JoinWorkersAtExit&) = delete;
};

}  // namespace zorv
