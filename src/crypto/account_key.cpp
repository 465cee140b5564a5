/*
 * Holds the rules for changing an account's key, without any dialog or storage of its own.
 * keyChangeSteps tells the caller what to ask first and what to report afterwards, and
 * keyAfterChange gives the key to store.
 */
#include "crypto/account_key.h"

#include "crypto/secret_key.h"

namespace zorv {

EncryptKey accountEncryptKey(std::string accountId, std::optional<std::string> accountKey) {
  return EncryptKey{.id = std::move(accountId),
                    .key = std::move(accountKey),
                    .title = std::string(kEncryptKeyTitle)};
}

std::optional<std::string> keyAfterChange(KeyChange change, std::optional<std::string> loaded) {
  switch (change) {
    case KeyChange::create:
      return newSecretKey();
    case KeyChange::remove:
      return std::nullopt;
    case KeyChange::replace:
      // With nothing loaded this is none, the same result as a removal, so a caller that wants to
      // keep the old key must check first.
      return loaded;
  }
  return std::nullopt;
}

KeyChangeSteps keyChangeSteps(KeyChange change, bool accountHasKey) {
  switch (change) {
    case KeyChange::create:
      if (accountHasKey)
        return {.confirmDialog = "auth.overwriteSecretKeyAcceptDialog",
                .doneMessage = "auth.keyUpdated"};
      return {.doneMessage = "auth.keyCreated"};
    case KeyChange::remove:
      return {.confirmDialog = "auth.deleteSecretKeyAcceptDialog",
              .doneMessage = "auth.keyDeleted"};
    case KeyChange::replace:
      return {.doneMessage = "auth.keyUpdated"};
  }
  return {};
}

}  // namespace zorv
