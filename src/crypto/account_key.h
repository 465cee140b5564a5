#pragma once

#include <optional>
#include <string>
#include <utility>

#include "crypto/encrypt_key.h"

namespace zorv {

// What the account key screen can do to an account's key.
enum class KeyChange {
  create,   // a new random key
  remove,   // no key: the account stops syncing
  replace,  // a key loaded from another device
};

// The key of an account as the screen shows it: the account's id and key, titled
// "encryption key".
EncryptKey accountEncryptKey(std::string accountId, std::optional<std::string> accountKey);

// The account's key after the change; `loaded` is the key for replace.
std::optional<std::string> keyAfterChange(KeyChange change,
                                          std::optional<std::string> loaded = std::nullopt);

// The confirmation dialog to pass first (its key prefix), if any, and the message after.
struct KeyChangeSteps {
  std::optional<std::string> confirmDialog{};
  std::string doneMessage{};

  bool operator==(const KeyChangeSteps&) const = default;
};

// Overwriting or deleting a key asks first; creating the first key or loading one does not.
KeyChangeSteps keyChangeSteps(KeyChange change, bool accountHasKey);

// The account record (anything with withKey) with its key changed; none when loading found no
// account, in which case nothing is to be written.
template <typename Account>
std::optional<Account> withKeyChange(const std::optional<Account>& account, KeyChange change,
                                     std::optional<std::string> loaded = std::nullopt) {
  if (!account)
    return std::nullopt;
  return account->withKey(keyAfterChange(change, std::move(loaded)));
}

}  // namespace zorv
