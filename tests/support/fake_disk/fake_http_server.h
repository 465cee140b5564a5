#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorv::fakes {

// One request as a fake sees it: the path unescaped, the query split into parameters.
struct FakeRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  std::string param(const std::string& name) const;
  bool hasParam(const std::string& name) const { return query.contains(name); }
  std::string header(const std::string& lowerCaseName) const;
};

struct FakeResponse {
  int status = 200;
  std::string body{};
  std::string contentType{};
  std::vector<std::pair<std::string, std::string>> headers{};
  bool stall = false;  // never answer: the client's timeout must end the wait

  static FakeResponse json(int status, const std::string& body);
};

// An HTTP server on 127.0.0.1 on the GLib main context of the thread that makes it, so a test
// and the client under test share one loop. Port 0 picks a free port.
class FakeHttpServer {
 public:
  using Handler = std::function<FakeResponse(const FakeRequest&)>;
  // Runs before the handler; an answer replaces the handler's.
  using Interceptor = std::function<std::optional<FakeResponse>(const FakeRequest&)>;

  FakeHttpServer(Handler handler, std::uint16_t port = 0);
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string baseUrl() const;
  std::uint16_t port() const { return port_; }

  void setInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }
  // Off for long runs (the standalone program), so memory stays flat.
  void setRecording(bool record) { recording_ = record; }
  // Every request so far, in arrival order, while recording.
  const std::vector<FakeRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }

  struct Impl;

 private:
  FakeResponse answer(const FakeRequest& request);

  Handler handler_;
  Interceptor interceptor_;
  std::vector<FakeRequest> requests_;
  bool recording_ = true;
  std::uint16_t port_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv::fakes
