/*
 * Builds the set of service addresses from the built-in endpoints and the process environment. One
 * table ties each variable to its field, and both fromEnvironment and check walk it, so a row
 * added there is read and validated alike. fromEnvironment starts from the defaults, overwrites
 * single fields and checks the whole set before handing it out.
 */
#include "sync/service_addresses.h"

#include <cstdlib>
#include <string_view>

#include "sync/service_url.h"

namespace zorv {
namespace {

struct AddressSetting {
  const char* variable;
  // A pointer to member lets one loop read or write whichever field the row names.
  std::string ServiceAddresses::*field;
  // False for the client identifiers, which are taken as they are: no slash is trimmed and no URL
  // check applies.
  bool isUrl;
};

constexpr AddressSetting kSettings[] = {
    {"ZORVAPP_YANDEX_DISK_URL", &ServiceAddresses::yandexDiskUrl, true},
    {"ZORVAPP_YANDEX_LOGIN_URL", &ServiceAddresses::yandexLoginUrl, true},
    {"ZORVAPP_YANDEX_AVATAR_URL", &ServiceAddresses::yandexAvatarUrl, true},
    {"ZORVAPP_YANDEX_OAUTH_URL", &ServiceAddresses::yandexOauthUrl, true},
    {"ZORVAPP_GOOGLE_DRIVE_URL", &ServiceAddresses::googleDriveUrl, true},
    {"ZORVAPP_GOOGLE_UPLOAD_URL", &ServiceAddresses::googleUploadUrl, true},
    {"ZORVAPP_GOOGLE_API_URL", &ServiceAddresses::googleApiUrl, true},
    {"ZORVAPP_GOOGLE_OAUTH_URL", &ServiceAddresses::googleOauthUrl, true},
    {"ZORVAPP_GOOGLE_TOKEN_URL", &ServiceAddresses::googleTokenUrl, true},
    {"ZORVAPP_AUTH_RELAY_URL", &ServiceAddresses::authRelayUrl, true},
    {"ZORVAPP_GOOGLE_CLIENT_ID", &ServiceAddresses::googleClientId, false},
    {"ZORVAPP_YANDEX_CLIENT_ID", &ServiceAddresses::yandexClientId, false},
};

// "host/api//" becomes "host/api"; a value of slashes alone becomes empty, which check() then
// rejects as no absolute URL.
std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/')
    url.pop_back();
  return url;
}

}  // namespace

ServiceAddresses ServiceAddresses::defaults() {
  return {
      .yandexDiskUrl = "https://cloud-api.yandex.net",
      .yandexLoginUrl = "https://login.yandex.ru",
      .yandexAvatarUrl = "https://avatars.yandex.net",
      .yandexOauthUrl = "https://oauth.yandex.ru",
      .googleDriveUrl = "https://www.googleapis.com/drive/v3",
      .googleUploadUrl = "https://www.googleapis.com/upload/drive/v3",
      .googleApiUrl = "https://www.googleapis.com",
      .googleOauthUrl = "https://accounts.google.com",
      .googleTokenUrl = "https://oauth2.googleapis.com/token",
      .authRelayUrl = "https://auth.zorvapp.app",
      .googleClientId = "",
      .yandexClientId = "",
  };
}

ServiceAddresses ServiceAddresses::fromEnvironment() {
  ServiceAddresses addresses = defaults();
  for (const AddressSetting& setting : kSettings) {
    const char* value = std::getenv(setting.variable);
    // A variable that is set but empty counts as unset, so it cannot blank out a default.
    if (value == nullptr || *value == '\0')
      continue;
    addresses.*setting.field = setting.isUrl ? withoutTrailingSlash(value) : std::string(value);
  }
  // The defaults pass, so the first address named is the first variable that does not.
  addresses.check();
  return addresses;
}

void ServiceAddresses::check() const {
  for (const AddressSetting& setting : kSettings) {
    if (!setting.isUrl)
      continue;
    if (const auto problem = serviceUrlProblem(this->*setting.field))
      throw ServiceAddressError(std::string(setting.variable) + ": " + *problem);
  }
}

}  // namespace zorv
