/*
 * Sends an HTTP request through libsoup and gives back the final answer. send loops over sendOnce,
 * which makes a single exchange: it checks the address, builds the message, awaits the headers,
 * reads the body in chunks and works out where a redirect points. A filled redirectTo in the
 * returned Hop makes send go round again with the new address; an empty one ends the loop. The
 * requests of a client share the one session in Impl.
 */
#include "sync/http_client.h"

#include <libsoup/soup.h>

#include <string_view>

#include "runtime/gio_awaiter.h"
#include "sync/service_url.h"

namespace zorv {

struct HttpClient::Impl {
  SoupSession* session = nullptr;
};

namespace {

constexpr std::string_view kUserAgent = "Zorvapp";
constexpr gsize kReadChunk = 64 * 1024;

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string describe(const HttpRequest& request) {
  return request.method + " " + urlForLog(request.url);
}

template <typename T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes the error's text and frees it.
std::string errorText(GError* error) {
  // Frees through its own copy of the pointer, so the caller's one dangles afterwards; the callers
  // throw at once.
  std::string text = error != nullptr ? error->message : "no answer";
  g_clear_error(&error);
  return text;
}

// One answer, and the absolute address a redirect answer points to.
struct Hop {
  HttpResponse response;
  std::string redirectTo;
};

SoupMessage* newMessage(const HttpRequest& request) {
  SoupMessage* message = soup_message_new(request.method.c_str(), request.url.c_str());
  if (message == nullptr)
    throw HttpError(describe(request) + ": not a valid address");
  // Without this flag libsoup would follow a redirect itself and sendOnce would not see it.
  soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request.headers)
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // PUT, POST and PATCH get a body even when it is empty; a GET gets one only when there is text
  // to send.
  if (!request.body.empty() || request.method == "PUT" || request.method == "POST" ||
      request.method == "PATCH") {
    GBytes* body = g_bytes_new(request.body.data(), request.body.size());
    const char* type = request.contentType.empty() ? nullptr : request.contentType.c_str();
    soup_message_set_request_body_from_bytes(message, type, body);
    // The message keeps its own reference to the bytes.
    g_bytes_unref(body);
  }
  return message;
}

// The request is a reference, so the caller must keep it alive until the task ends.
Task<Hop> sendOnce(SoupSession* session, const HttpRequest& request, std::size_t maxBodyBytes) {
  if (const auto problem = serviceUrlProblem(request.url))
    throw HttpError(describe(request) + ": " + *problem);
  const GObjectPtr<SoupMessage> message(newMessage(request));
  const GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  GError* error = nullptr;
  GioAwaiter sent(cancellable.get(), [&](GCancellable* c, GAsyncReadyCallback done, gpointer data) {
    soup_session_send_async(session, message.get(), G_PRIORITY_DEFAULT, c, done, data);
  });
  GAsyncResult* sentResult = co_await sent;
  const GObjectPtr<GInputStream> stream(soup_session_send_finish(session, sentResult, &error));
  if (!stream)
    throw HttpError(describe(request) + ": " + errorText(error));

  // Read in chunks so a hostile or broken server cannot fill the memory.
  std::string body;
  for (;;) {
    GioAwaiter read(cancellable.get(), [&](GCancellable* c, GAsyncReadyCallback done,
                                           gpointer data) {
      g_input_stream_read_bytes_async(stream.get(), kReadChunk, G_PRIORITY_DEFAULT, c, done, data);
    });
    GAsyncResult* readResult = co_await read;
    GBytes* chunk = g_input_stream_read_bytes_finish(stream.get(), readResult, &error);
    // Null means the read failed; the end of the body is an empty chunk.
    if (chunk == nullptr)
      throw HttpError(describe(request) + ": " + errorText(error));
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size > 0)
      body.append(bytes, size);
    g_bytes_unref(chunk);
    if (size == 0)
      break;
    // Tested after the append, so the body can pass the limit by at most one chunk before the
    // error; a body of exactly the limit is accepted.
    if (body.size() > maxBodyBytes) {
      g_cancellable_cancel(cancellable.get());
      throw HttpError(describe(request) + ": the answer is larger than " +
                      std::to_string(maxBodyBytes) + " bytes");
    }
  }

  Hop hop{{static_cast<int>(soup_message_get_status(message.get())), std::move(body), {}}, {}};
  SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
  if (const char* type = soup_message_headers_get_content_type(headers, nullptr))
    hop.response.contentType = type;
  const char* location = soup_message_headers_get_one(headers, "Location");
  // A redirect status without a Location is returned as an ordinary answer, and so is a 304.
  if (!isRedirect(hop.response.status) || location == nullptr)
    co_return hop;
  // A relative Location such as /v2/files keeps the scheme and host of the request.
  char* target = g_uri_resolve_relative(request.url.c_str(), location, G_URI_FLAGS_NONE, &error);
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
  // kUserAgent views a literal, so data() ends in the zero byte that the C call needs.
  impl_->session = soup_session_new_with_options("timeout", seconds, "idle-timeout", seconds,
                                                 "user-agent", kUserAgent.data(), nullptr);
}

HttpClient::~HttpClient() {
  // Ends pending requests before the reference is dropped.
  soup_session_abort(impl_->session);
  g_object_unref(impl_->session);
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  for (int redirects = 0;; ++redirects) {
    Hop hop = co_await sendOnce(impl_->session, request, options_.maxBodyBytes);
    if (hop.redirectTo.empty())
      co_return std::move(hop.response);
    // With maxRedirects at 5, five redirects are followed and a sixth, met when redirects is 5,
    // throws.
    if (redirects >= options_.maxRedirects)
      throw HttpError(describe(request) + ": too many redirects");
    request.url = std::move(hop.redirectTo);
    // A 303 turns the request into a GET without a body; the other redirect codes repeat the
    // method and body.
    if (hop.response.status == 303) {
      request.method = "GET";
      request.body.clear();
      request.contentType.clear();
    }
  }
}

}  // namespace zorv
