#pragma once

#include <filesystem>
#include <string>

namespace zorv {

// Build settings, each overridable by an environment variable so that tests and headless use
// can point the application elsewhere.

// The application identifier (reverse-domain; also the link scheme). ZORVAPP_APP_ID.
std::string applicationId();
// The identifier (and link scheme) of the developer build. ZORVAPP_DEV_APP_ID.
std::string developerApplicationId();
// The application-support directory: ZORVAPP_DATA_DIR, else $XDG_DATA_HOME/<application id>.
std::filesystem::path defaultDataDir();
// "keyring" (the desktop's Secret Service) or "file:PATH". ZORVAPP_SECRET_STORE.
std::string defaultSecretStore();

}  // namespace zorv
