/*
 * Fetches account details from Yandex and Google as JSON, and account pictures as Base64 text.
 * Details go through http_, pictures through avatarHttp_, which has its own body limit. Failures
 * differ by call: getYandexInfo throws HttpError, getGoogleInfo logs and returns an empty object,
 * and the picture loaders log failed requests and return none. Both picture loaders end in
 * loadPicture; the Google one first runs getGoogleInfo to learn the address.
 */
#include "sync/account_info.h"

#include <algorithm>
#include <string_view>

#include "documents/base64.h"
#include "documents/json_fields.h"
#include "runtime/logger.h"
#include "sync/disk_json.h"
#include "sync/service_url.h"
#include "sync/url_query.h"

namespace zorv {
namespace {

HttpClient::Options avatarOptions(HttpClient::Options options) {
  // Only ever lowers the limit: a caller's smaller maxBodyBytes stays in force.
  options.maxBodyBytes = std::min(options.maxBodyBytes, AccountInfo::kMaxAvatarBytes);
  return options;
}

// The avatar id comes from the provider's answer: each of its segments is escaped, and a
// segment that would step out of the picture path gives no path at all.
std::optional<std::string> avatarPath(std::string_view avatarId) {
  std::string path;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = std::min(avatarId.find('/', start), avatarId.size());
    const std::string_view segment = avatarId.substr(start, slash - start);
    // An empty segment also catches an empty id, a slash at either end and a doubled one: "12/ab"
    // passes, while "12//ab" and "12/" give none.
    if (segment.empty() || segment == "." || segment == "..")
      return std::nullopt;
    // Escaping segment by segment leaves the joining slashes as real path separators.
    path += (path.empty() ? "" : "/") + escapeUrlPart(segment);
    if (slash == avatarId.size())
      return path;
    start = slash + 1;
  }
}

}  // namespace

AccountInfo::AccountInfo(ServiceAddresses addresses, HttpClient::Options options)
    : addresses_(std::move(addresses)),
      http_(std::make_unique<HttpClient>(options)),
      avatarHttp_(std::make_unique<HttpClient>(avatarOptions(options))) {}

Task<Json> AccountInfo::getYandexInfo(std::string token) {
  HttpRequest request{.url = addresses_.yandexLoginUrl + "/info",
                      .headers = {{"Authorization", "OAuth " + token}}};
  const HttpResponse response = co_await http_->send(std::move(request));
  const std::string where = "GET " + urlForLog(addresses_.yandexLoginUrl) + "/info";
  if (!response.ok())
    throw HttpError(where + ": status " + std::to_string(response.status));
  std::optional<Json> json = parseJsonObject(response.body);
  if (!json)
    throw HttpError(where + ": the answer is not a JSON object");
  co_return std::move(*json);
}

Task<Json> AccountInfo::getGoogleInfo(std::string token) {
  HttpRequest request{.url = addresses_.googleApiUrl + "/oauth2/v2/userinfo?fields=email,picture",
                      .headers = {{"Authorization", "Bearer " + token}}};
  // Only HttpError is turned into the empty object; other exceptions still reach the caller.
  try {
    const HttpResponse response = co_await http_->send(std::move(request));
    if (!response.ok()) {
      logWarning("getGoogleInfo: status " + std::to_string(response.status));
      co_return Json::object();
    }
    std::optional<Json> json = parseJsonObject(response.body);
    if (json)
      co_return std::move(*json);
    logWarning("getGoogleInfo: the answer is not a JSON object");
  } catch (const HttpError& e) {
    logWarning(std::string("getGoogleInfo: ") + e.what());
  }
  co_return Json::object();
}

Task<std::optional<std::string>> AccountInfo::loadYandexIcon(std::string avatarId) {
  const std::optional<std::string> path = avatarPath(avatarId);
  if (!path) {
    logWarning("loadYandexIcon: not an avatar id");
    co_return std::nullopt;
  }
  HttpRequest request{.url = addresses_.yandexAvatarUrl + "/get-yapic/" + *path + "/islands-50"};
  co_return co_await loadPicture(std::move(request));
}

Task<std::optional<std::string>> AccountInfo::loadGoogleAvatar(std::string token) {
  const Json info = co_await getGoogleInfo(token);
  // This may refer into info, so info has to stay alive until the address is copied into the
  // request.
  const Json& picture = member(info, "picture");
  if (!picture.is_string() || picture.get<std::string>().empty())
    co_return std::nullopt;
  // The address comes from the answer: the HTTP layer holds it to https:// or loopback.
  HttpRequest request{.url = picture.get<std::string>(),
                      .headers = {{"Authorization", "Bearer " + token}}};
  co_return co_await loadPicture(std::move(request));
}

Task<std::optional<std::string>> AccountInfo::loadPicture(HttpRequest request) {
  // Taken before the request is moved into send, since the warning below still needs the address.
  const std::string where = "GET " + urlForLog(request.url);
  try {
    const HttpResponse response = co_await avatarHttp_->send(std::move(request));
    // A success status with an empty body counts as a failure too, so a returned picture is never
    // empty text.
    if (response.ok() && !response.body.empty())
      co_return encodeBase64(response.body);
    logWarning("account picture: " + where + " answered status " + std::to_string(response.status) +
               " with " + std::to_string(response.body.size()) + " bytes");
  } catch (const HttpError& e) {
    logWarning(std::string("account picture: ") + e.what());
  }
  co_return std::nullopt;
}

}  // namespace zorv
