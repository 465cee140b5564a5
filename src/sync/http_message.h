#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One request as the HTTP layer sends it. The URL is absolute, query included.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers{};
  std::string body{};
  std::string contentType{};  // sent only with a body
};

// Every answer that arrived, whatever its status; redirects are already followed.
struct HttpResponse {
  int status = 0;
  std::string body{};
  std::string contentType{};

  bool ok() const { return status >= 200 && status < 300; }
};

// No answer: refused address, connection or TLS failure, timeout, too many redirects. The text
// names the method and the address without its query and never carries a header or a body.
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorv
