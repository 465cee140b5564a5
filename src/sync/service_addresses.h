#pragma once

#include <stdexcept>
#include <string>

namespace zorv {

// An address setting that may not be used (see serviceUrlProblem).
class ServiceAddressError : public std::runtime_error {
 public:
  explicit ServiceAddressError(const std::string& message) : std::runtime_error(message) {}
};

// Where the cloud services live, and the OAuth client identifiers. The defaults are the public
// endpoints; each can be overridden by its ZORVAPP_* environment variable, so tests and people
// trying sync on one machine point the app at loopback fakes.
struct ServiceAddresses {
  std::string yandexDiskUrl;    // REST root, ZORVAPP_YANDEX_DISK_URL
  std::string yandexLoginUrl;   // login information, ZORVAPP_YANDEX_LOGIN_URL
  std::string yandexAvatarUrl;  // ZORVAPP_YANDEX_AVATAR_URL
  std::string yandexOauthUrl;   // ZORVAPP_YANDEX_OAUTH_URL
  std::string googleDriveUrl;   // Drive API v3 root, ZORVAPP_GOOGLE_DRIVE_URL
  std::string googleUploadUrl;  // Drive upload v3 root, ZORVAPP_GOOGLE_UPLOAD_URL
  std::string googleApiUrl;     // user information, ZORVAPP_GOOGLE_API_URL
  std::string googleOauthUrl;   // ZORVAPP_GOOGLE_OAUTH_URL
  std::string googleTokenUrl;   // token endpoint, ZORVAPP_GOOGLE_TOKEN_URL
  std::string authRelayUrl;     // the authorization relay, ZORVAPP_AUTH_RELAY_URL
  std::string googleClientId;   // ZORVAPP_GOOGLE_CLIENT_ID
  std::string yandexClientId;   // ZORVAPP_YANDEX_CLIENT_ID

  // The public endpoints.
  static ServiceAddresses defaults();
  // The defaults with every set environment variable applied; trailing slashes are dropped.
  // Throws ServiceAddressError naming the variable when an address may not be used.
  static ServiceAddresses fromEnvironment();

  // Throws ServiceAddressError naming the first address that may not be used.
  void check() const;

  bool operator==(const ServiceAddresses&) const = default;
};

}  // namespace zorv
