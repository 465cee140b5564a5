#pragma once

#include "app/plugin_channels.h"

namespace zorv {

// Answers the secret-store channel ("read", "write", "remove") from the store that
// ZORVAPP_SECRET_STORE names: the desktop keyring by default.
void registerSecretStorePlugin(PluginRegistry& plugins);

}  // namespace zorv
