#include "sync/http_client.h"

#include <libsoup/soup.h>

#include <coroutine>
#include <string_view>

#include "sync/service_url.h"

namespace zorv {

struct HttpClient::Impl {
  SoupSession* session = nullptr;
};

namespace {

constexpr std::string_view kUserAgent = "Zorvapp";

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the libsoup callback hands back. Shared by the awaiter and the callback, so a request
// whose task was destroyed completes into a state nobody resumes from.
struct Exchange {
  std::coroutine_handle<> waiting;
  GCancellable* cancellable = g_cancellable_new();
  SoupMessage* message = nullptr;
  bool done = false;
  int status = 0;
  std::string body;
  std::string contentType;
  std::string location;
  std::string error;

  ~Exchange() {
    g_object_unref(cancellable);
    if (message != nullptr)
      g_object_unref(message);
  }
};

void finished(GObject* source, GAsyncResult* result, gpointer data) {
  auto* holder = static_cast<std::shared_ptr<Exchange>*>(data);
  std::shared_ptr<Exchange> exchange = std::move(*holder);
  delete holder;
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
  if (bytes == nullptr) {
    exchange->error = error != nullptr ? error->message : "no answer";
    g_clear_error(&error);
  } else {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    exchange->body.assign(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    exchange->status = static_cast<int>(soup_message_get_status(exchange->message));
    SoupMessageHeaders* headers = soup_message_get_response_headers(exchange->message);
    if (const char* type = soup_message_headers_get_content_type(headers, nullptr))
      exchange->contentType = type;
    if (const char* location = soup_message_headers_get_one(headers, "Location"))
      exchange->location = location;
  }
  exchange->done = true;
  if (const std::coroutine_handle<> waiting = std::exchange(exchange->waiting, {}))
    waiting.resume();
}

class ExchangeAwaiter {
 public:
  ExchangeAwaiter(SoupSession* session, std::shared_ptr<Exchange> exchange)
      : session_(session), exchange_(std::move(exchange)) {}
  ExchangeAwaiter(const ExchangeAwaiter&) = delete;
  ExchangeAwaiter& operator=(const ExchangeAwaiter&) = delete;
  ~ExchangeAwaiter() {
    if (!exchange_->done) {
      exchange_->waiting = {};
      g_cancellable_cancel(exchange_->cancellable);
    }
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    exchange_->waiting = waiting;
    soup_session_send_and_read_async(session_, exchange_->message, G_PRIORITY_DEFAULT,
                                     exchange_->cancellable, &finished,
                                     new std::shared_ptr<Exchange>(exchange_));
  }
  void await_resume() const noexcept {}

 private:
  SoupSession* session_;
  std::shared_ptr<Exchange> exchange_;
};

std::string describe(const HttpRequest& request) {
  return request.method + " " + urlForLog(request.url);
}

// One answer, and the absolute address a redirect answer points to.
struct Hop {
  HttpResponse response;
  std::string redirectTo;
};

Task<Hop> sendOnce(SoupSession* session, const HttpRequest& request) {
  if (const auto problem = serviceUrlProblem(request.url))
    throw HttpError(describe(request) + ": " + *problem);
  auto exchange = std::make_shared<Exchange>();
  exchange->message = soup_message_new(request.method.c_str(), request.url.c_str());
  if (exchange->message == nullptr)
    throw HttpError(describe(request) + ": not a valid address");
  soup_message_add_flags(exchange->message, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(exchange->message);
  for (const auto& [name, value] : request.headers)
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (!request.body.empty() || request.method == "PUT" || request.method == "POST" ||
      request.method == "PATCH") {
    GBytes* body = g_bytes_new(request.body.data(), request.body.size());
    const char* type = request.contentType.empty() ? nullptr : request.contentType.c_str();
    soup_message_set_request_body_from_bytes(exchange->message, type, body);
    g_bytes_unref(body);
  }
  {
    ExchangeAwaiter awaiter(session, exchange);
    co_await awaiter;
  }
  if (!exchange->error.empty())
    throw HttpError(describe(request) + ": " + exchange->error);
  Hop hop{{exchange->status, std::move(exchange->body), std::move(exchange->contentType)}, {}};
  if (!isRedirect(hop.response.status) || exchange->location.empty())
    co_return hop;
  GError* error = nullptr;
  char* target = g_uri_resolve_relative(request.url.c_str(), exchange->location.c_str(),
                                        G_URI_FLAGS_NONE, &error);
  if (target == nullptr) {
    g_clear_error(&error);
    throw HttpError(describe(request) + ": the redirect points to no valid address");
  }
  hop.redirectTo = target;
  g_free(target);
  co_return hop;
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : options_(options), impl_(std::make_unique<Impl>()) {
  const auto seconds = static_cast<guint>(options_.timeout.count());
  impl_->session = soup_session_new_with_options("timeout", seconds, "idle-timeout", seconds,
                                                 "user-agent", kUserAgent.data(), nullptr);
}

HttpClient::~HttpClient() {
  soup_session_abort(impl_->session);
  g_object_unref(impl_->session);
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  for (int redirects = 0;; ++redirects) {
    Hop hop = co_await sendOnce(impl_->session, request);
    if (hop.redirectTo.empty())
      co_return std::move(hop.response);
    if (redirects >= options_.maxRedirects)
      throw HttpError(describe(request) + ": too many redirects");
    request.url = std::move(hop.redirectTo);
    if (hop.response.status == 303) {
      request.method = "GET";
      request.body.clear();
      request.contentType.clear();
    }
  }
}

}  // namespace zorv
