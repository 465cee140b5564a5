/*
 * Connects the secret-store channel to a store that is chosen once, at registration. Each call is
 * checked and turned into one store operation by a coroutine, whose result goes back as JSON.
 */
#include "launcher/secret_store_plugin.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/app_config.h"
#include "platform/secret_store_choice.h"
#include "storage/secret_store.h"

namespace zorv {
namespace {

// A missing key, a value of another type and arguments that are no object all throw ChannelError,
// before the store is called.
std::string textArgument(const Json& arguments, const char* name) {
  if (!arguments.is_object() || !arguments.contains(name) || !arguments[name].is_string())
    throw ChannelError(std::string("secret store: the argument \"") + name + "\" must be a text");
  return arguments[name].get<std::string>();
}

// The parameters are taken by value because they must outlive the caller while the coroutine waits
// for the store.
Task<Json> answer(std::shared_ptr<SecretStore> store, std::string method, Json arguments) {
  if (method == "read") {
    auto reading = store->read(textArgument(arguments, "key"));
    const std::optional<std::string> value = co_await std::move(reading);
    // A key without a value answers null, which keeps it distinct from a stored empty text.
    if (!value)
      co_return nullptr;
    co_return Json(*value);
  }
  if (method == "write") {
    auto writing = store->write(textArgument(arguments, "key"), textArgument(arguments, "value"));
    co_await std::move(writing);
    co_return nullptr;
  }
  if (method == "remove") {
    auto removing = store->remove(textArgument(arguments, "key"));
    co_await std::move(removing);
    co_return nullptr;
  }
  throw ChannelError("secret store: unknown method \"" + method + "\"");
}

}  // namespace

void registerSecretStorePlugin(PluginRegistry& plugins) {
  std::shared_ptr<SecretStore> store;
  std::string problem;
  try {
    store = makeSecretStore(defaultSecretStore(), applicationId());
  } catch (const std::invalid_argument& e) {
    // A mistyped ZORVAPP_SECRET_STORE: start-up reports it as an unreachable store.
    problem = e.what();
  }
  plugins.setMethodHandler(kSecretStoreChannel,
                           [store, problem](std::string method, Json arguments) -> Task<Json> {
                             // Without a store every call fails here with the message kept from
                             // registration, before a task is created.
                             if (!store)
                               throw SecretStoreError(problem);
                             return answer(store, std::move(method), std::move(arguments));
                           });
}

}  // namespace zorv
