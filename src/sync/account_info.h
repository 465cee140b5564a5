#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "documents/json.h"
#include "runtime/task.h"
#include "sync/http_client.h"
#include "sync/service_addresses.h"

namespace zorv {

// What the providers tell about the owner of a token: the login information and the account
// picture. Tokens go only into the Authorization header, never into a log line.
class AccountInfo {
 public:
  // A picture is shown as a small icon and stored Base64 in the account record; a larger
  // answer is a broken or hostile server and gives no picture.
  static constexpr std::size_t kMaxAvatarBytes = 512 * 1024;

  explicit AccountInfo(ServiceAddresses addresses, HttpClient::Options options = {});

  // GET "/info" at the Yandex login service with "OAuth " + token. The answer's JSON object;
  // throws HttpError when no answer came, the status is not 2xx or the body is not an object.
  Task<Json> getYandexInfo(std::string token);
  // GET "/oauth2/v2/userinfo?fields=email,picture" with "Bearer " + token. The answer's JSON
  // object; on any failure a diagnostic line and an empty object.
  Task<Json> getGoogleInfo(std::string token);
  // Base64 of the Yandex picture of that avatar id; none on any failure.
  Task<std::optional<std::string>> loadYandexIcon(std::string avatarId);
  // Base64 of the Google picture named by the user information, fetched with the token; none
  // when there is no picture, its address may not be used, or on any failure.
  Task<std::optional<std::string>> loadGoogleAvatar(std::string token);

  const ServiceAddresses& addresses() const { return addresses_; }

 private:
  Task<std::optional<std::string>> loadPicture(HttpRequest request);

  ServiceAddresses addresses_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<HttpClient> avatarHttp_;
};

}  // namespace zorv
