#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "runtime/task.h"
#include "sync/http_message.h"

namespace zorv {

// HTTP over libsoup on the GLib main context of the thread that creates the client, awaited
// from tasks, so the app's loop and blockOn in zorvctl both drive it. TLS certificates are
// verified (libsoup's default); libsoup's own logging is never attached. Redirects are followed
// here rather than by libsoup, so every address a server points to passes the same rule as the
// settings: https://, or http:// to a loopback host.
class HttpClient {
 public:
  struct Options {
    // Connecting and every wait for the server; an offline device gives up after this.
    std::chrono::seconds timeout{30};
    int maxRedirects = 5;
    // A longer answer is an error, so a broken or hostile server cannot fill the memory.
    std::size_t maxBodyBytes = 64 * 1024 * 1024;
  };

  HttpClient();
  explicit HttpClient(Options options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The answer, whatever its status; throws HttpError when none came. Destroying the awaiting
  // task cancels the request.
  Task<HttpResponse> send(HttpRequest request);

  struct Impl;

 private:
  Options options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv
