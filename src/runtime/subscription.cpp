/*
 * Hands a cancel callback from one owner to the next, so it runs at most once.
 */
#include "runtime/subscription.h"

#include <utility>

namespace zorv {

Subscription::Subscription(Subscription&& other) noexcept
    : cancel_(std::exchange(other.cancel_, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::exchange(other.cancel_, nullptr);
  }
  return *this;
}

void Subscription::cancel() {
  // Emptied before the call, so a callback that re-enters cancel() finds nothing to run.
  if (auto cancel = std::exchange(cancel_, nullptr))
    cancel();
}

}  // namespace zorv
