/*
 * Runs a libsoup server on the loopback address, turns each message into a FakeRequest, passes it
 * to answer() and writes the FakeResponse back. Listening starts in the constructor, but requests
 * are served only while the GLib main context runs. The interceptor can reply in place of the
 * handler, and a response can also ask for no reply at all.
 */
#include "fake_disk/fake_http_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zorv::fakes {

// Defined here so that the header needs no libsoup include.
struct FakeHttpServer::Impl {
  SoupServer* server = nullptr;
};

namespace {

// GLib returns null for a broken escape such as "%zz"; the text is then kept as it came.
std::string unescape(const char* text) {
  if (text == nullptr)
    return {};
  char* plain = g_uri_unescape_string(text, nullptr);
  std::string result = plain != nullptr ? plain : text;
  g_free(plain);
  return result;
}

std::map<std::string, std::string> queryOf(GUri* uri) {
  std::map<std::string, std::string> query;
  const char* text = g_uri_get_query(uri);
  if (text == nullptr)
    return query;
  // Without the form flag a plus sign stays a plus, unlike in formFields(). A query that cannot be
  // parsed reads as one without parameters.
  GHashTable* params = g_uri_parse_params(text, -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (params == nullptr)
    return query;
  GHashTableIter it;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&it, params);
  while (g_hash_table_iter_next(&it, &key, &value))
    query[static_cast<const char*>(key)] = static_cast<const char*>(value);
  g_hash_table_unref(params);
  return query;
}

FakeRequest requestOf(SoupServerMessage* message) {
  FakeRequest request;
  request.method = soup_server_message_get_method(message);
  GUri* uri = soup_server_message_get_uri(message);
  request.path = unescape(g_uri_get_path(uri));
  request.query = queryOf(uri);
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, soup_server_message_get_request_headers(message));
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Names are stored in lower case because header() looks them up that way. If a header is
    // repeated, the last value stays.
    request.headers[lower] = value;
  }
  SoupMessageBody* body = soup_server_message_get_request_body(message);
  GBytes* bytes = soup_message_body_flatten(body);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The data pointer can be null for an empty body, and assign() needs a valid one even for zero
  // bytes.
  request.body.assign(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  return request;
}

}  // namespace

// A missing parameter and an empty one both give an empty string; hasParam() tells them apart.
std::string FakeRequest::param(const std::string& name) const {
  const auto it = query.find(name);
  return it == query.end() ? std::string() : it->second;
}

std::string FakeRequest::header(const std::string& lowerCaseName) const {
  const auto it = headers.find(lowerCaseName);
  return it == headers.end() ? std::string() : it->second;
}

FakeResponse FakeResponse::json(int status, const std::string& body) {
  return {status, body, "application/json; charset=utf-8", {}, false};
}

FakeHttpServer::FakeHttpServer(Handler handler, std::uint16_t port)
    : handler_(std::move(handler)), impl_(std::make_unique<Impl>()) {
  impl_->server = soup_server_new("server-header", "fake-disk", nullptr);
  // The null path makes this the handler for all paths. A C callback cannot capture, so the object
  // travels as user data and must stay at its address.
  soup_server_add_handler(
      impl_->server, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
        auto* self = static_cast<FakeHttpServer*>(data);
        const FakeResponse response = self->answer(requestOf(message));
        // The message is paused and not resumed here, so no reply goes out and the client has to
        // give up by itself.
        if (response.stall) {
          soup_server_message_pause(message);
          return;
        }
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
        for (const auto& [name, value] : response.headers)
          soup_message_headers_replace(headers, name.c_str(), value.c_str());
        soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
        // With neither body nor type, as in a redirect or a 204, only the status and headers are
        // set.
        if (!response.body.empty() || !response.contentType.empty()) {
          soup_server_message_set_response(
              message, response.contentType.empty() ? nullptr : response.contentType.c_str(),
              SOUP_MEMORY_COPY, response.body.data(), response.body.size());
        }
      },
      this, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(impl_->server, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    const std::string message = error != nullptr ? error->message : "listen failed";
    g_clear_error(&error);
    // The destructor does not run when a constructor throws, so the server is released here.
    g_object_unref(impl_->server);
    throw std::runtime_error("fake server: " + message);
  }
  // For port 0 the system chooses the port, so the real one is read back from the listening
  // address.
  GSList* uris = soup_server_get_uris(impl_->server);
  if (uris != nullptr)
    port_ = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

FakeHttpServer::~FakeHttpServer() {
  soup_server_disconnect(impl_->server);
  g_object_unref(impl_->server);
}

std::string FakeHttpServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Recording comes first, so requests() also shows those the interceptor answered.
FakeResponse FakeHttpServer::answer(const FakeRequest& request) {
  if (recording_)
    requests_.push_back(request);
  if (interceptor_) {
    if (std::optional<FakeResponse> replaced = interceptor_(request))
      return *replaced;
  }
  return handler_(request);
}

}  // namespace zorv::fakes
