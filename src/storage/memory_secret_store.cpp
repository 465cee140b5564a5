/*
 * Keeps secrets in a map; read, write and remove each check reachability before touching it, so a
 * refused write is neither stored nor counted.
 */
#include "storage/memory_secret_store.h"

namespace zorv {

void MemorySecretStore::checkReachable() const {
  if (!reachable_)
    throw SecretStoreError("the in-memory secret store is set to be unreachable");
}

Task<std::optional<std::string>> MemorySecretStore::read(std::string key) {
  checkReachable();
  const auto it = entries_.find(key);
  if (it == entries_.end())
    co_return std::nullopt;
  co_return it->second;
}

Task<void> MemorySecretStore::write(std::string key, std::string value) {
  checkReachable();
  entries_[std::move(key)] = std::move(value);
  ++writes_;
  co_return;
}

Task<void> MemorySecretStore::remove(std::string key) {
  checkReachable();
  // Erasing an absent key changes nothing, and removals leave the write count alone.
  entries_.erase(key);
  co_return;
}

}  // namespace zorv
