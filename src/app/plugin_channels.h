#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "documents/json.h"
#include "runtime/subscription.h"
#include "runtime/task.h"

namespace zorv {

// The channels through which the library reaches the launcher's native plugins.
// Incoming links of the application's scheme: an event channel, each event a JSON text.
inline constexpr std::string_view kIncomingLinksChannel = "zorvapp/incoming_links";
// The desktop secret store: methods "read" {key} -> text or null, "write" {key, value},
// "remove" {key}.
inline constexpr std::string_view kSecretStoreChannel = "zorvapp/secret_store";
// The URL opener: method "open" {url} -> true when the desktop accepted the address.
inline constexpr std::string_view kUrlOpenerChannel = "zorvapp/url_opener";

// A channel has no handler, or its handler does not know the method.
class ChannelError : public std::runtime_error {
 public:
  explicit ChannelError(const std::string& message) : std::runtime_error(message) {}
};

// The plugin registry shared by the launcher and the library: named method channels (request,
// answer) and event channels (a stream the plugin sends into). Used on the main loop only.
class PluginRegistry {
 public:
  using MethodHandler = std::function<Task<Json>(std::string method, Json arguments)>;
  using EventListener = std::function<void(const Json&)>;

  // One handler per channel; registering a channel twice is a programming error.
  void setMethodHandler(std::string_view channel, MethodHandler handler);
  bool hasMethodHandler(std::string_view channel) const;
  // Exceptions of the handler reach the caller; an unknown channel throws ChannelError.
  Task<Json> invoke(std::string channel, std::string method, Json arguments);

  // Events sent before anyone listens are kept and delivered to the first listener, so a link
  // that arrives during start-up is not lost. Every event reaches each listener once.
  void sendEvent(std::string_view channel, Json event);
  [[nodiscard]] Subscription listen(std::string_view channel, EventListener listener);

 private:
  struct EventChannel {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, EventListener> listeners;
    std::deque<Json> pending;
  };

  std::map<std::string, MethodHandler, std::less<>> methods_;
  std::map<std::string, std::shared_ptr<EventChannel>, std::less<>> events_;
};

}  // namespace zorv
