/*
 * Resolves the application's identifiers, data directory and secret store setting, reading the
 * environment anew on each call.
 */
#include "app/app_config.h"

#include <glib.h>

#include <cstdlib>

namespace zorv {
namespace {

constexpr const char* kDefaultApplicationId = "app.zorvapp.Zorvapp";
constexpr const char* kDefaultDeveloperApplicationId = "app.zorvapp.ZorvappDev";

// An empty variable counts as unset, so exporting it blank cannot produce an empty identifier.
std::string environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

std::string applicationId() {
  return environment("ZORVAPP_APP_ID", kDefaultApplicationId);
}

std::string developerApplicationId() {
  return environment("ZORVAPP_DEV_APP_ID", kDefaultDeveloperApplicationId);
}

std::filesystem::path defaultDataDir() {
  const char* dir = std::getenv("ZORVAPP_DATA_DIR");
  if (dir != nullptr && *dir != '\0')
    return dir;
  // Without an explicit directory, the data follows the identifier: overriding ZORVAPP_APP_ID
  // alone also moves the data directory.
  return std::filesystem::path(g_get_user_data_dir()) / applicationId();
}

std::string defaultSecretStore() {
  return environment("ZORVAPP_SECRET_STORE", "keyring");
}

}  // namespace zorv
