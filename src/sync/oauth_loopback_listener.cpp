/*
 * Runs a small HTTP server on a loopback port that takes one sign-in redirect and hands its code
 * to a coroutine. A request goes to handle, which checks it, answers the browser and calls settle;
 * cancel and the timer call settle as well. The first settle fixes the outcome and posts the
 * resume of the waiter, and waitForCode then returns the code or throws the error. The state sits
 * in a shared Impl, and callbacks posted to the loop hold weak pointers to it, so they do nothing
 * once it is gone.
 */
#include "sync/oauth_loopback_listener.h"

#include <libsoup/soup.h>

#include <coroutine>
#include <exception>
#include <optional>

#include "runtime/scheduler.h"
#include "sync/oauth_error.h"

namespace zorv {

struct OAuthLoopbackListener::Impl : std::enable_shared_from_this<OAuthLoopbackListener::Impl> {
  std::string expectedState;
  std::chrono::milliseconds timeout;
  SoupServer* server = nullptr;
  std::uint16_t port = 0;
  bool open = false;
  bool waitStarted = false;
  // Stays true after the waiter has taken the outcome, so a later request still counts as too
  // late.
  bool ended = false;
  std::optional<Scheduler::TimerId> timer;
  // The outcome, kept only until the waiter takes it.
  std::optional<std::string> code;
  std::exception_ptr error;
  // The suspended waiter, or empty; there is room for one.
  std::coroutine_handle<> waiting;

  bool settled() const { return ended; }
  void settle(std::optional<std::string> newCode, std::exception_ptr newError);
  void close();
  void handle(SoupServerMessage* message);
};

namespace {

constexpr std::string_view kClosePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zorvapp</title></head>"
    "<body><p>You can close this tab and return to Zorvapp.</p></body></html>";

void answer(SoupServerMessage* message, guint status, std::string_view text) {
  soup_server_message_set_status(message, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-store");
  // SOUP_MEMORY_COPY makes libsoup copy the text, so it need not outlive the call.
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                   text.data(), text.size());
}

// The value of one query parameter, or none; parsed by GLib so escapes are undone once.
std::optional<std::string> queryParam(GUri* uri, const char* name) {
  const char* query = g_uri_get_query(uri);
  if (query == nullptr)
    return std::nullopt;
  GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (params == nullptr)
    return std::nullopt;
  std::optional<std::string> value;
  // Copied before the table, which owns the text, is freed.
  if (const auto* found = static_cast<const char*>(g_hash_table_lookup(params, name)))
    value = found;
  g_hash_table_unref(params);
  return value;
}

std::exception_ptr oauthError(OAuthError::Kind kind, const std::string& message) {
  return std::make_exception_ptr(OAuthError(kind, message));
}

}  // namespace

void OAuthLoopbackListener::Impl::settle(std::optional<std::string> newCode,
                                         std::exception_ptr newError) {
  // The first outcome stands: a cancel after a good redirect leaves the code in place.
  if (ended)
    return;
  ended = true;
  code = std::move(newCode);
  error = std::move(newError);
  if (timer) {
    currentScheduler().cancelTimer(*timer);
    timer.reset();
  }
  // Resumed from the loop, never from inside a server callback the waiter may tear down; a
  // waiter destroyed meanwhile has cleared `waiting`.
  currentScheduler().post([weak = weak_from_this()] {
    const std::shared_ptr<Impl> self = weak.lock();
    if (self && self->waiting)
      std::exchange(self->waiting, {}).resume();
  });
}

void OAuthLoopbackListener::Impl::close() {
  // open is also false once the listener is destroyed, so a close posted earlier does not touch
  // the released server through an Impl that a waiter still holds.
  if (!open)
    return;
  open = false;
  soup_server_disconnect(server);
}

void OAuthLoopbackListener::Impl::handle(SoupServerMessage* message) {
  GUri* uri = soup_server_message_get_uri(message);
  // Other paths, such as a browser's icon request, get a 404 and do not end the sign-in; a
  // redirect that comes after the outcome gets the same.
  if (settled() || g_uri_get_path(uri) != kRedirectPath ||
      std::string_view(soup_server_message_get_method(message)) != "GET") {
    answer(message, SOUP_STATUS_NOT_FOUND, "Not found");
    return;
  }
  const std::optional<std::string> state = queryParam(uri, "state");
  const std::optional<std::string> providerError = queryParam(uri, "error");
  std::optional<std::string> newCode = queryParam(uri, "code");
  // The state is compared before error and code are considered, so neither is used from a request
  // without ours; a missing state counts as unequal.
  if (state != expectedState) {
    answer(message, SOUP_STATUS_BAD_REQUEST,
           "This sign-in answer is not the one Zorvapp asked for.");
    settle(std::nullopt, oauthError(OAuthError::Kind::stateMismatch,
                                    state ? "the sign-in answer carried another state"
                                          : "the sign-in answer carried no state"));
  } else if (providerError) {
    answer(message, SOUP_STATUS_OK, "Sign-in was not completed. You can close this tab.");
    // The provider's error names are a short fixed vocabulary; the text is ours.
    const bool known =
        providerError->find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos;
    // An error name with other characters is left out of the message: "access_denied" is shown,
    // "Access denied!" is not.
    settle(std::nullopt, oauthError(OAuthError::Kind::denied,
                                    "the provider refused the sign-in" +
                                        (known ? " (" + *providerError + ")" : std::string())));
  } else if (!newCode || newCode->empty()) {
    answer(message, SOUP_STATUS_BAD_REQUEST, "The sign-in answer carried no code.");
    settle(std::nullopt,
           oauthError(OAuthError::Kind::noCode, "the sign-in answer carried no code"));
  } else {
    answer(message, SOUP_STATUS_OK, kClosePage);
    settle(std::move(newCode), nullptr);
  }
  // The answer is already queued: close once it has been written, from the loop rather than
  // inside the connection's own signal.
  g_signal_connect_data(
      message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
        // The signal's data is a weak pointer on the heap, deleted by the closure's notify below,
        // so the posted task takes its own copy.
        currentScheduler().post([weak = *static_cast<std::weak_ptr<Impl>*>(data)] {
          if (const std::shared_ptr<Impl> self = weak.lock())
            self->close();
        });
      }),
      new std::weak_ptr<Impl>(weak_from_this()),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Impl>*>(data); },
      GConnectFlags{});
}

OAuthLoopbackListener::OAuthLoopbackListener(std::string expectedState,
                                             std::chrono::milliseconds timeout)
    : impl_(std::make_shared<Impl>()) {
  impl_->expectedState = std::move(expectedState);
  impl_->timeout = timeout;
  impl_->server = soup_server_new("server-header", "Zorvapp", nullptr);
  // No path is given, so requests for any path reach handle, which does the filtering. The server
  // gets a plain pointer; the destructor disconnects it while impl_ still exists.
  soup_server_add_handler(
      impl_->server, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
        static_cast<Impl*>(data)->handle(message);
      },
      impl_.get(), nullptr);
  // An IPv4 loopback address only: another host can never reach the redirect.
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free port, which is read back below.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  g_object_unref(loopback);
  GError* error = nullptr;
  const bool listening =
      soup_server_listen(impl_->server, address, SoupServerListenOptions{}, &error);
  g_object_unref(address);
  // The destructor does not run when the constructor throws, so the server is released here.
  if (!listening) {
    const std::string message = error != nullptr ? error->message : "listen failed";
    g_clear_error(&error);
    g_object_unref(impl_->server);
    throw OAuthError(OAuthError::Kind::listenFailed,
                     "no loopback port for the sign-in: " + message);
  }
  impl_->open = true;
  GSList* uris = soup_server_get_uris(impl_->server);
  if (uris != nullptr)
    impl_->port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

OAuthLoopbackListener::~OAuthLoopbackListener() {
  // A suspended waitForCode holds the Impl too, so the timer could still find it alive and has to
  // be stopped here.
  if (impl_->timer)
    currentScheduler().cancelTimer(*impl_->timer);
  impl_->close();
  g_object_unref(impl_->server);
}

std::string OAuthLoopbackListener::redirectUri() const {
  // The numeric host matches the IPv4 socket; the name localhost could lead a browser to IPv6.
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(kRedirectPath);
}

std::uint16_t OAuthLoopbackListener::port() const {
  return impl_->port;
}

bool OAuthLoopbackListener::listening() const {
  return impl_->open;
}

void OAuthLoopbackListener::cancel() {
  // If an outcome came first this changes nothing, but the port is closed all the same.
  impl_->settle(std::nullopt, oauthError(OAuthError::Kind::cancelled, "the sign-in was cancelled"));
  impl_->close();
}

namespace {

// Suspends until the listener settles; a waiter destroyed meanwhile is never resumed.
struct SettledAwaiter {
  std::shared_ptr<OAuthLoopbackListener::Impl> impl;

  // An outcome from before the wait needs no suspension, and the resume posted by settle then
  // finds no waiter.
  bool await_ready() const noexcept { return impl->settled(); }
  void await_suspend(std::coroutine_handle<> waiting) { impl->waiting = waiting; }
  void await_resume() noexcept {}
  ~SettledAwaiter() { impl->waiting = {}; }
};

}  // namespace

// Await it once, because the outcome is moved out to the caller. The time limit starts here and
// not in the constructor, so time spent opening the page does not count.
Task<std::string> OAuthLoopbackListener::waitForCode() {
  const std::shared_ptr<Impl> impl = impl_;
  if (!impl->waitStarted && !impl->settled()) {
    impl->waitStarted = true;
    std::weak_ptr<Impl> weak = impl;
    impl->timer = currentScheduler().startTimer(impl->timeout, [weak] {
      if (const std::shared_ptr<Impl> held = weak.lock()) {
        // The timer has fired, so settle must find nothing to cancel.
        held->timer.reset();
        held->settle(std::nullopt,
                     oauthError(OAuthError::Kind::timedOut, "no sign-in answer came in time"));
        held->close();
      }
    });
  }
  SettledAwaiter settled{impl};
  co_await settled;
  // Nothing of the answer stays behind once it is handed over.
  std::exception_ptr error = std::exchange(impl->error, nullptr);
  std::optional<std::string> code = std::exchange(impl->code, std::nullopt);
  if (error)
    std::rethrow_exception(error);
  // Without an error there is a code, since each call of settle gives one or the other.
  co_return std::move(*code);
}

}  // namespace zorv
