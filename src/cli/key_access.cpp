/*
 * Builds the chosen secret store, runs the given operation on a KeyStorage over it, and turns
 * storage errors into CliError. The KeyStorage ends with the call, so an operation must not keep
 * the reference.
 */
#include "cli/key_access.h"

#include <stdexcept>

#include "app/app_config.h"
#include "platform/secret_store_choice.h"
#include "storage/database.h"

namespace zorv::cli {

int withKeyStorage(Io& io, const std::function<int(KeyStorage&)>& operation) {
  std::unique_ptr<SecretStore> secrets;
  // Has its own try block, so that an invalid_argument thrown by the operation is not reported as
  // a bad store choice.
  try {
    secrets = makeSecretStore(io.options.secretStore, applicationId());
  } catch (const std::invalid_argument& e) {
    throw CliError(kExitUsage, e.what());
  }
  try {
    KeyStorage keys(*secrets);
    return operation(keys);
  } catch (const SecretStoreError& e) {
    throw CliError(kExitFailed, e.what());
  } catch (const DatabaseError& e) {
    throw CliError(kExitFailed, e.what());
  }
}

}  // namespace zorv::cli
