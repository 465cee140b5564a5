/*
 * Simulates a loop for tests with a sorted timer map, a manual clock and a queue of posted work.
 * Only the queue is locked, so other threads may post, but timers and clock belong to the thread
 * that drives the scheduler.
 */
#include "runtime/manual_scheduler.h"

#include <stdexcept>

namespace zorv {
namespace {

// How long runUntil waits for work that another thread is expected to post.
constexpr auto kPostWait = std::chrono::seconds(30);

}  // namespace

ManualScheduler::ManualScheduler(std::int64_t startMicros) : clock_(startMicros) {}

Scheduler::TimerId ManualScheduler::startTimer(std::chrono::milliseconds delay,
                                               std::function<void()> action) {
  const TimerId id = nextId_++;
  const auto delayMicros = std::max<std::int64_t>(0, delay.count()) * 1000;
  timers_.emplace(TimerKey{clock_.nowMicros() + delayMicros, id}, std::move(action));
  return id;
}

void ManualScheduler::cancelTimer(TimerId id) {
  // Scans the whole map because the keys are sorted by due time, not by id.
  std::erase_if(timers_, [id](const auto& entry) { return entry.first.second == id; });
}

void ManualScheduler::post(std::function<void()> action) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(action));
  }
  postedChanged_.notify_all();
}

bool ManualScheduler::runPosted() {
  bool ran = false;
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard lock(postedMutex_);
      if (posted_.empty())
        return ran;
      // Moved out so that the action runs without the lock and may itself post.
      action = std::move(posted_.front());
      posted_.pop_front();
    }
    action();
    ran = true;
  }
}

bool ManualScheduler::fireNextDueBy(std::int64_t limit) {
  if (timers_.empty() || timers_.begin()->first.first > limit)
    return false;
  // Taken out of the map before it runs, so the action may start or cancel timers. The clock moves
  // only forward: an overdue timer runs at the present time.
  auto node = timers_.extract(timers_.begin());
  if (node.key().first > clock_.nowMicros())
    clock_.setMicros(node.key().first);
  node.mapped()();
  return true;
}

void ManualScheduler::runPending() {
  while (runPosted() || fireNextDueBy(clock_.nowMicros())) {
  }
}

void ManualScheduler::advance(std::chrono::milliseconds by) {
  const std::int64_t target = clock_.nowMicros() + by.count() * 1000;
  // Work posted earlier runs at the old time. With timers due in 10 and 30 ms, advancing by 20
  // fires the first at 10, ends at 20 and keeps the second.
  runPosted();
  while (fireNextDueBy(target))
    runPosted();
  clock_.setMicros(target);
  runPending();
}

void ManualScheduler::runUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (runPosted())
      continue;
    if (!timers_.empty()) {
      // The limit is the first timer's own due time, so exactly this timer fires.
      fireNextDueBy(timers_.begin()->first.first);
      continue;
    }
    std::unique_lock lock(postedMutex_);
    // With no timers left, only a post from another thread can help.
    if (!postedChanged_.wait_for(lock, kPostWait, [this] { return !posted_.empty(); })) {
      throw std::logic_error("ManualScheduler::runUntil: nothing left to run");
    }
  }
}

}  // namespace zorv
