/*
 * Turns each secret operation into a JSON message for the secret-store plugin. The public methods
 * pack their arguments into an object and pass it with a method name to one shared helper, which
 * checks that the plugin is registered before it forwards the call.
 */
#include "app/channel_secret_store.h"

namespace zorv {

Task<Json> ChannelSecretStore::call(std::string method, Json arguments) {
  if (!plugins_.hasMethodHandler(kSecretStoreChannel))
    throw SecretStoreError("the secret-store plugin is not registered");
  auto answer =
      plugins_.invoke(std::string(kSecretStoreChannel), std::move(method), std::move(arguments));
  co_return co_await std::move(answer);
}

Task<std::optional<std::string>> ChannelSecretStore::read(std::string key) {
  Json arguments = {{"key", std::move(key)}};
  auto answer = call("read", std::move(arguments));
  const Json value = co_await std::move(answer);
  // A string is a stored secret and null means there is none; another type is an error, not a
  // missing secret.
  if (value.is_string())
    co_return value.get<std::string>();
  if (value.is_null())
    co_return std::nullopt;
  throw SecretStoreError("the secret-store plugin answered with an unexpected value");
}

Task<void> ChannelSecretStore::write(std::string key, std::string value) {
  Json arguments = {{"key", std::move(key)}, {"value", std::move(value)}};
  auto answer = call("write", std::move(arguments));
  co_await std::move(answer);
}

Task<void> ChannelSecretStore::remove(std::string key) {
  Json arguments = {{"key", std::move(key)}};
  auto answer = call("remove", std::move(arguments));
  co_await std::move(answer);
}

}  // namespace zorv
