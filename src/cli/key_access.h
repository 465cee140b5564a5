#pragma once

#include <functional>

#include "cli/command.h"
#include "storage/key_storage.h"

namespace zorv::cli {

// Runs an operation with the secrets of the chosen secret store. A secret store that cannot be
// reached, or a database that cannot be opened, ends the command with status 1 and the reason;
// an unknown secret-store choice is bad usage.
int withKeyStorage(Io& io, const std::function<int(KeyStorage&)>& operation);

}  // namespace zorv::cli
