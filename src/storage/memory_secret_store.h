#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "storage/secret_store.h"

namespace zorv {

// Secrets in memory, for tests. Counts writes so that a test can tell a new entry from a reused
// one, and can play an unreachable store.
class MemorySecretStore final : public SecretStore {
 public:
  Task<std::optional<std::string>> read(std::string key) override;
  Task<void> write(std::string key, std::string value) override;
  Task<void> remove(std::string key) override;

  const std::map<std::string, std::string>& entries() const { return entries_; }
  std::size_t writes() const { return writes_; }
  // While unreachable, every call throws SecretStoreError.
  void setReachable(bool reachable) { reachable_ = reachable; }

 private:
  void checkReachable() const;

  std::map<std::string, std::string> entries_;
  std::size_t writes_ = 0;
  bool reachable_ = true;
};

}  // namespace zorv
