#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/task.h"

namespace zorv {

// The secret store could not be reached (no Secret Service, locked keyring, unreadable file).
// The message says what is missing and how to fix it.
class SecretStoreError : public std::runtime_error {
 public:
  explicit SecretStoreError(const std::string& message) : std::runtime_error(message) {}
};

// Text values under text keys, kept outside the application's own files (the desktop keyring,
// or a protected file for headless use). Failures to reach the store throw SecretStoreError.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual Task<std::optional<std::string>> read(std::string key) = 0;
  virtual Task<void> write(std::string key, std::string value) = 0;
  virtual Task<void> remove(std::string key) = 0;
};

}  // namespace zorv
