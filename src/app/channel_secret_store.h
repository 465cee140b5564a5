#pragma once

#include "app/plugin_channels.h"
#include "storage/secret_store.h"

namespace zorv {

// The desktop secret store as the library sees it: every call goes through the secret-store
// plugin's channel. A missing plugin reads as an unreachable store.
class ChannelSecretStore : public SecretStore {
 public:
  explicit ChannelSecretStore(PluginRegistry& plugins) : plugins_(plugins) {}
  Task<std::optional<std::string>> read(std::string key) override;
  Task<void> write(std::string key, std::string value) override;
  Task<void> remove(std::string key) override;

 private:
  Task<Json> call(std::string method, Json arguments);
  PluginRegistry& plugins_;
};

}  // namespace zorv
