/*
 * Connects callers and plugins by channel name, with one handler per channel for method calls and
 * a set of listeners for events. Events sent while a channel has no listener wait in a queue and
 * go, in order, to the next one that registers.
 */
#include "app/plugin_channels.h"

#include <vector>

namespace zorv {

void PluginRegistry::setMethodHandler(std::string_view channel, MethodHandler handler) {
  if (!methods_.emplace(std::string(channel), std::move(handler)).second)
    throw std::logic_error("channel registered twice: " + std::string(channel));
}

bool PluginRegistry::hasMethodHandler(std::string_view channel) const {
  return methods_.find(channel) != methods_.end();
}

Task<Json> PluginRegistry::invoke(std::string channel, std::string method, Json arguments) {
  const auto it = methods_.find(channel);
  if (it == methods_.end())
    throw ChannelError("no plugin answers on channel " + channel);
  // A copy: the handler's coroutine must not depend on the map entry.
  const MethodHandler handler = it->second;
  auto answer = handler(std::move(method), std::move(arguments));
  co_return co_await std::move(answer);
}

void PluginRegistry::sendEvent(std::string_view channel, Json event) {
  auto& slot = events_[std::string(channel)];
  if (!slot)
    slot = std::make_shared<EventChannel>();
  const auto events = slot;
  if (events->listeners.empty()) {
    events->pending.push_back(std::move(event));
    return;
  }
  // Works from a snapshot of ids, because a listener may add or remove others while it runs: one
  // removed meanwhile is skipped, and one added does not get this event.
  std::vector<std::uint64_t> ids;
  for (const auto& entry : events->listeners)
    ids.push_back(entry.first);
  for (const auto id : ids) {
    const auto it = events->listeners.find(id);
    if (it == events->listeners.end())
      continue;
    // A copy, since the listener may end its own subscription and erase the entry during the call.
    const EventListener listener = it->second;
    listener(event);
  }
}

Subscription PluginRegistry::listen(std::string_view channel, EventListener listener) {
  auto& slot = events_[std::string(channel)];
  if (!slot)
    slot = std::make_shared<EventChannel>();
  const auto events = slot;
  const auto id = events->nextId++;
  events->listeners.emplace(id, listener);
  // The weak pointer lets a subscription outlive the registry without keeping the channel alive.
  Subscription subscription([weak = std::weak_ptr<EventChannel>(events), id] {
    if (auto alive = weak.lock())
      alive->listeners.erase(id);
  });
  while (!events->pending.empty() && events->listeners.count(id) != 0) {
    // Taken off the queue before the call, so a nested listen on this channel cannot deliver the
    // same event again.
    Json event = std::move(events->pending.front());
    events->pending.pop_front();
    listener(event);
  }
  return subscription;
}

}  // namespace zorv
