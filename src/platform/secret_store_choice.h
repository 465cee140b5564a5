#pragma once

#include <memory>
#include <string_view>

#include "storage/secret_store.h"

namespace zorv {

// The secret store a "--secret-store" value names: "keyring" (the desktop's Secret Service, under
// the application identifier) or "file:PATH". Throws std::invalid_argument for anything else.
std::unique_ptr<SecretStore> makeSecretStore(std::string_view choice,
                                             std::string_view applicationId);

}  // namespace zorv
