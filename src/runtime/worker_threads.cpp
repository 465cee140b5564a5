/*
 * Holds the threads of blocking work in a mutex-guarded list until they are joined. Both joins
 * take threads out under the lock and wait after releasing it, so other callers can start or join
 * workers meanwhile.
 */
#include "runtime/worker_threads.h"

#include <algorithm>
#include <utility>

namespace zorv {

WorkerThreads& WorkerThreads::instance() {
  static WorkerThreads workers;
  return workers;
}

WorkerThreads::~WorkerThreads() {
  joinAll();
}

void WorkerThreads::start(std::function<void()> work) {
  // Held while the thread is stored, so that a join for it always finds it.
  const std::lock_guard lock(mutex_);
  threads_.emplace_back(std::move(work));
}

void WorkerThreads::join(std::thread::id worker) {
  std::thread thread;
  {
    const std::lock_guard lock(mutex_);
    const auto it = std::find_if(threads_.begin(), threads_.end(),
                                 [worker](const std::thread& t) { return t.get_id() == worker; });
    if (it == threads_.end())
      return;
    // Moved out and erased under one lock, so a second caller cannot find the same thread and join
    // it twice.
    thread = std::move(*it);
    threads_.erase(it);
  }
  thread.join();
}

void WorkerThreads::joinAll() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& thread : threads)
    thread.join();
}

}  // namespace zorv
