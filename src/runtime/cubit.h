#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "runtime/subscription.h"

namespace zorv {

// Holds one immutable state; `emit` replaces it and tells every listener. A state equal to the
// current one is not emitted again.
template <typename S>
class Cubit {
 public:
  using State = S;
  using Listener = std::function<void(const S&)>;

  explicit Cubit(S initial)
      : state_(std::move(initial)), listeners_(std::make_shared<Listeners>()) {}
  virtual ~Cubit() = default;
  Cubit(const Cubit&) = delete;
  Cubit& operator=(const Cubit&) = delete;

  const S& state() const { return state_; }

  // The listener hears every later state until the subscription ends.
  [[nodiscard]] Subscription listen(Listener listener) {
    const std::uint64_t id = listeners_->nextId++;
    listeners_->byId.emplace(id, std::move(listener));
    return Subscription([weak = std::weak_ptr<Listeners>(listeners_), id] {
      if (auto listeners = weak.lock())
        listeners->byId.erase(id);
    });
  }

  bool isClosed() const { return closed_; }
  // Drops every listener; emitting afterwards is a programming error.
  virtual void close() {
    closed_ = true;
    listeners_->byId.clear();
  }

 protected:
  void emit(S next) {
    if (closed_)
      throw std::logic_error("emit on a closed Cubit");
    if constexpr (std::equality_comparable<S>) {
      if (next == state_)
        return;
    }
    state_ = std::move(next);
    // Listeners may subscribe or unsubscribe while being told.
    std::vector<std::uint64_t> ids;
    ids.reserve(listeners_->byId.size());
    for (const auto& entry : listeners_->byId)
      ids.push_back(entry.first);
    const auto listeners = listeners_;
    for (const std::uint64_t id : ids) {
      const auto it = listeners->byId.find(id);
      if (it == listeners->byId.end())
        continue;
      const Listener listener = it->second;
      listener(state_);
    }
  }

 private:
  struct Listeners {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, Listener> byId;
  };

  S state_;
  bool closed_ = false;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace zorv
