#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/task.h"

namespace zorv {

// Waits for one OAuth redirect (RFC 8252) on 127.0.0.1, on a port picked when it is made. Only
// the redirect path is served; any other request gets 404. The first redirect to that path ends
// the wait whatever it carries, and the listener closes then, on cancel() or on the timeout.
// Lives on the GLib main context of the thread that makes it.
class OAuthLoopbackListener {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::minutes(5);
  static constexpr std::string_view kRedirectPath = "/oauth/callback";

  // Throws OAuthError (listenFailed) when no loopback port can be opened.
  explicit OAuthLoopbackListener(std::string expectedState,
                                 std::chrono::milliseconds timeout = kDefaultTimeout);
  ~OAuthLoopbackListener();
  OAuthLoopbackListener(const OAuthLoopbackListener&) = delete;
  OAuthLoopbackListener& operator=(const OAuthLoopbackListener&) = delete;

  // "http://127.0.0.1:PORT/oauth/callback"
  std::string redirectUri() const;
  std::uint16_t port() const;
  // Whether it still accepts connections.
  bool listening() const;

  // The authorization code of the redirect. Throws OAuthError: denied, stateMismatch, noCode,
  // cancelled or timedOut. The timeout counts from this call. Await it once.
  Task<std::string> waitForCode();
  // Ends the wait with `cancelled` and closes the port; harmless once closed.
  void cancel();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zorv
