/*
 * Turns the text of a command-line choice into the matching secret store, which the caller then
 * owns.
 */
#include "platform/secret_store_choice.h"

#include <stdexcept>
#include <string>

#include "platform/file_secret_store.h"
#include "platform/libsecret_store.h"

namespace zorv {

std::unique_ptr<SecretStore> makeSecretStore(std::string_view choice,
                                             std::string_view applicationId) {
  constexpr std::string_view kFilePrefix = "file:";
  if (choice == "keyring")
    return std::make_unique<LibsecretStore>(std::string(applicationId));
  // The size check refuses a bare "file:" with no path; "file:/tmp/s" passes on "/tmp/s". The path
  // is not checked here.
  if (choice.starts_with(kFilePrefix) && choice.size() > kFilePrefix.size())
    return std::make_unique<FileSecretStore>(std::string(choice.substr(kFilePrefix.size())));
  throw std::invalid_argument("unknown secret store \"" + std::string(choice) +
                              "\": use \"keyring\" or \"file:PATH\"");
}

}  // namespace zorv
