#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/task.h"
#include "storage/secret_store.h"

namespace zorv {

// The application's secrets in the secret store: one database secret per store name and the key
// of the encrypted settings box.
class KeyStorage {
 public:
  explicit KeyStorage(SecretStore& store) : store_(store) {}

  // The secret-store key of a store name's database secret.
  static std::string db(std::string_view name);

  Task<std::optional<std::string>> getDb(std::string name);
  Task<void> setDb(std::string name, std::string secret);
  Task<std::optional<std::string>> getBoxKey();
  Task<void> setBoxKey(std::string text);

 private:
  SecretStore& store_;
};

// The database secret of a store name; made (64 characters over the full alphabet) and saved on
// first use.
Task<std::string> getDbSecret(KeyStorage& keys, std::string name);

using BoxKey = std::array<std::uint8_t, 32>;

// The key of the encrypted settings box; made and saved (as the JSON array text of its 32 byte
// values) on first use. A saved text that is not such an array throws FormatError.
Task<BoxKey> getBoxKey(KeyStorage& keys);

}  // namespace zorv
