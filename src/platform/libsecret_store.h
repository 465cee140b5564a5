#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "storage/secret_store.h"

namespace zorv {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret, under a
// schema named after the application identifier with one attribute, "key". Calls run on the GLib
// main loop and give up after the timeout, so a missing or locked keyring never hangs the caller.
class LibsecretStore final : public SecretStore {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

  explicit LibsecretStore(std::string applicationId,
                          std::chrono::milliseconds timeout = kDefaultTimeout)
      : applicationId_(std::move(applicationId)), timeout_(timeout) {}

  Task<std::optional<std::string>> read(std::string key) override;
  Task<void> write(std::string key, std::string value) override;
  Task<void> remove(std::string key) override;

 private:
  std::string applicationId_;
  std::chrono::milliseconds timeout_;
};

}  // namespace zorv
