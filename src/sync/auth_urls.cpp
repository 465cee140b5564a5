/*
 * Builds the authorization page addresses for Google and Yandex from the configured service
 * addresses and hands them to the caller's opener. Building is kept apart from opening, so an
 * address can be had without starting a browser.
 */
#include "sync/auth_urls.h"

#include "sync/url_query.h"

namespace zorv {
namespace {

constexpr std::string_view kYandexRussianHost = "://oauth.yandex.ru";
constexpr std::string_view kYandexInternationalHost = "://oauth.yandex.com";

// Joined by "%20" as the authorization page expects; the scope addresses stay readable.
constexpr std::string_view kGoogleScopes =
    "openid%20email%20profile%20https://www.googleapis.com/auth/drive.file"
    "%20https://www.googleapis.com/auth/drive.appdata";

}  // namespace

std::string googleAuthUrl(const ServiceAddresses& addresses) {
  // The scopes are already encoded and must not be escaped again, or "%20" would become "%2520".
  return addresses.googleOauthUrl + "/o/oauth2/v2/auth?response_type=code&client_id=" +
         escapeUrlPart(addresses.googleClientId) +
         "&redirect_uri=" + escapeUrlPart(addresses.authRelayUrl + "/") +
         "&scope=" + std::string(kGoogleScopes) + "&access_type=offline&prompt=consent" +
         "&include_granted_scopes=true";
}

std::string yandexAuthUrl(const ServiceAddresses& addresses, bool com) {
  std::string root = addresses.yandexOauthUrl;
  if (com && root.ends_with(kYandexRussianHost))
    root = root.substr(0, root.size() - kYandexRussianHost.size()) +
           std::string(kYandexInternationalHost);
  return withQuery(root + "/authorize",
                   {{"response_type", "token"}, {"client_id", addresses.yandexClientId}});
}

Task<bool> launchGoogleAuth(ServiceAddresses addresses, UrlOpener opener) {
  // `opener` is a by-value parameter, so it lives in the coroutine frame until the call is done.
  Task<bool> opened = opener(googleAuthUrl(addresses));
  co_return co_await opened;
}

Task<bool> launchYandexAuth(ServiceAddresses addresses, UrlOpener opener, bool com) {
  Task<bool> opened = opener(yandexAuthUrl(addresses, com));
  co_return co_await opened;
}

}  // namespace zorv
