/*
 * Looks up, stores and clears secrets through libsecret's asynchronous calls, each wrapped as one
 * awaitable step. A store method checks its text, fills a shared SecretCall and awaits it; the
 * awaiter arms a timer, starts the libsecret call and suspends. Whichever of onReady and onTimeout
 * comes first marks the call settled and resumes the coroutine, and await_resume then turns the
 * outcome into a value or a SecretStoreError. The settled flag keeps the handle from being resumed
 * twice or after its coroutine is gone.
 */
#include "platform/libsecret_store.h"

#include <libsecret/secret.h>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zorv {
namespace {

constexpr const char* kKeyAttribute = "key";

SecretStoreError unavailable(const std::string& reason) {
  return SecretStoreError(
      "Cannot use the desktop secret store (Secret Service): " + reason +
      ". Start a keyring such as gnome-keyring in the desktop session, or keep the secrets in a "
      "file with --secret-store file:PATH or ZORVAPP_SECRET_STORE=file:PATH.");
}

std::string describe(const GError* error) {
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN))
    return std::string("no Secret Service runs on the session bus (") + error->message + ")";
  if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
    return "the keyring is locked";
  return error->message;
}

std::string describe(std::chrono::milliseconds timeout) {
  const auto count = timeout.count();
  // Whole seconds are shortened: 10000 ms gives "10 s", while 1500 ms stays "1500 ms".
  return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

// One libsecret call. The awaiting coroutine, the completion callback and the timeout share it:
// after a timeout the caller moves on, and the callback may still arrive later.
struct SecretCall {
  enum class Kind { lookup, store, clear };

  SecretCall(Kind callKind, const std::string& applicationId, const std::string& key)
      : kind(callKind), schemaName(applicationId) {
    // The schema borrows this pointer from schemaName, so a copied SecretCall would still point
    // into the old object.
    schema.name = schemaName.c_str();
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The table frees both strings with g_free, so it needs its own g_strdup copies.
    g_hash_table_insert(attributes, g_strdup(kKeyAttribute), g_strdup(key.c_str()));
  }
  ~SecretCall() {
    g_hash_table_unref(attributes);
    g_object_unref(cancellable);
    g_clear_error(&error);
  }
  SecretCall(const SecretCall&) = delete;
  SecretCall& operator=(const SecretCall&) = delete;

  Kind kind;
  std::string schemaName;
  // Zeroed, so the unset entry after attributes[0] ends the attribute list.
  SecretSchema schema{};
  GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  std::string label;
  std::string value;
  GCancellable* cancellable = g_cancellable_new();
  GSource* timer = nullptr;
  std::coroutine_handle<> waiting;
  bool settled = false;  // the caller was resumed, or is gone
  bool timedOut = false;
  GError* error = nullptr;
  std::optional<std::string> password;
};

using CallRef = std::shared_ptr<SecretCall>;

// GLib keeps a reference to the call for as long as it may still invoke one of these.
gpointer holdFor(const CallRef& call) {
  // The heap-allocated reference must be given back exactly once: by dropHold for the timer, by
  // onReady for the libsecret call.
  return std::make_unique<CallRef>(call).release();
}

void dropHold(gpointer data) {
  std::unique_ptr<CallRef>(static_cast<CallRef*>(data)).reset();
}

// Destroying the source makes GLib run dropHold, so the caller must hold its own reference to the
// call. After onTimeout the pointer is null and nothing happens.
void stopTimer(SecretCall& call) {
  if (call.timer != nullptr) {
    g_source_destroy(call.timer);
    g_source_unref(call.timer);
    call.timer = nullptr;
  }
}

void onReady(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<CallRef> hold(static_cast<CallRef*>(data));
  SecretCall& call = **hold;
  switch (call.kind) {
    case SecretCall::Kind::lookup:
      // No password and no error means that no item matched, and password stays empty.
      if (gchar* found = secret_password_lookup_finish(result, &call.error)) {
        call.password.emplace(found);
        secret_password_free(found);
      }
      break;
    case SecretCall::Kind::store:
      secret_password_store_finish(result, &call.error);
      break;
    case SecretCall::Kind::clear:
      secret_password_clear_finish(result, &call.error);
      break;
  }
  // The waiting handle may already be dangling here; the finish call above was still needed to
  // collect the result.
  if (call.settled)
    return;
  stopTimer(call);
  // Set before resuming, because the awaiter's destructor may run inside resume and would cancel
  // an unsettled call.
  call.settled = true;
  call.waiting.resume();
}

gboolean onTimeout(gpointer data) {
  // Held by the source, which outlives this function.
  SecretCall& call = **static_cast<CallRef*>(data);
  // Gives up the creation reference and leaves timer null; the loop destroys the source itself on
  // G_SOURCE_REMOVE.
  g_source_unref(std::exchange(call.timer, nullptr));
  call.timedOut = true;
  call.settled = true;
  g_cancellable_cancel(call.cancellable);
  call.waiting.resume();
  return G_SOURCE_REMOVE;
}

class SecretCallAwaiter {
 public:
  SecretCallAwaiter(CallRef call, std::chrono::milliseconds timeout)
      : call_(std::move(call)), timeout_(timeout) {}
  SecretCallAwaiter(const SecretCallAwaiter&) = delete;
  SecretCallAwaiter& operator=(const SecretCallAwaiter&) = delete;
  // A coroutine destroyed while it waits is never resumed.
  ~SecretCallAwaiter() {
    if (!call_->settled) {
      call_->settled = true;
      stopTimer(*call_);
      g_cancellable_cancel(call_->cancellable);
    }
  }

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiting) {
    SecretCall& call = *call_;
    call.waiting = waiting;
    // Null stands for the default context. libsecret reports to this same context, so the timer
    // and onReady run on one loop and need no lock.
    GMainContext* context = g_main_context_get_thread_default();
    call.timer = g_timeout_source_new(static_cast<guint>(timeout_.count()));
    g_source_set_callback(call.timer, &onTimeout, holdFor(call_), &dropHold);
    g_source_attach(call.timer, context);
    switch (call.kind) {
      case SecretCall::Kind::lookup:
        secret_password_lookupv(&call.schema, call.attributes, call.cancellable, &onReady,
                                holdFor(call_));
        break;
      case SecretCall::Kind::store:
        // Updates an item that has the same attributes instead of adding a second one.
        secret_password_storev(&call.schema, call.attributes, SECRET_COLLECTION_DEFAULT,
                               call.label.c_str(), call.value.c_str(), call.cancellable, &onReady,
                               holdFor(call_));
        break;
      case SecretCall::Kind::clear:
        secret_password_clearv(&call.schema, call.attributes, call.cancellable, &onReady,
                               holdFor(call_));
        break;
    }
  }

  std::optional<std::string> await_resume() {
    // Checked first: a timed-out lookup has no password yet, which would otherwise read as a
    // missing secret.
    if (call_->timedOut) {
      throw unavailable("it did not answer within " + describe(timeout_) +
                        " (a locked keyring may be waiting for its password)");
    }
    // A clear that matched nothing sets no error, so removing an absent key succeeds.
    if (call_->error != nullptr)
      throw unavailable(describe(call_->error));
    return std::move(call_->password);
  }

 private:
  CallRef call_;
  std::chrono::milliseconds timeout_;
};

// libsecret takes NUL-terminated UTF-8 text.
void requireText(std::string_view text) {
  // Embedded NUL fails too; otherwise c_str() would cut the text short at that byte.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr))
    throw std::invalid_argument("secret store keys and values must be UTF-8 text without NUL");
}

}  // namespace

Task<std::optional<std::string>> LibsecretStore::read(std::string key) {
  requireText(key);
  auto call = std::make_shared<SecretCall>(SecretCall::Kind::lookup, applicationId_, key);
  co_return co_await SecretCallAwaiter(std::move(call), timeout_);
}

Task<void> LibsecretStore::write(std::string key, std::string value) {
  requireText(key);
  requireText(value);
  auto call = std::make_shared<SecretCall>(SecretCall::Kind::store, applicationId_, key);
  call->label = applicationId_ + ": " + key;
  call->value = std::move(value);
  co_await SecretCallAwaiter(std::move(call), timeout_);
}

Task<void> LibsecretStore::remove(std::string key) {
  requireText(key);
  auto call = std::make_shared<SecretCall>(SecretCall::Kind::clear, applicationId_, key);
  co_await SecretCallAwaiter(std::move(call), timeout_);
}

}  // namespace zorv
