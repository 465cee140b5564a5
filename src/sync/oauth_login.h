#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "runtime/task.h"
#include "sync/auth_token_answer.h"
#include "sync/auth_urls.h"
#include "sync/disk_type.h"
#include "sync/oauth_loopback_listener.h"
#include "sync/service_addresses.h"
#include "sync/token_renewal.h"

namespace zorv {

class AuthListCubit;

// One browser sign-in without the relay: authorization code with PKCE (S256) and a loopback
// redirect. Open the provider's page through the opener, wait for the redirect, exchange the
// code at the token endpoint. Lives on the GLib main context of the thread that makes it; make a
// new one for each attempt.
class OAuthLogin {
 public:
  // Google uses googleOauthUrl + "/o/oauth2/v2/auth" and googleTokenUrl; Yandex uses
  // yandexOauthUrl + "/authorize" and yandexOauthUrl + "/token". Client ids come from the
  // addresses.
  OAuthLogin(DiskType disk, ServiceAddresses addresses,
             std::chrono::milliseconds timeout = OAuthLoopbackListener::kDefaultTimeout);
  ~OAuthLogin();
  OAuthLogin(const OAuthLogin&) = delete;
  OAuthLogin& operator=(const OAuthLogin&) = delete;

  // Opens the port, opens the authorization page and waits for the redirect; the tokens.
  // Throws OAuthError (see its kinds). Await it once.
  Task<RenewedTokens> authorize(UrlOpener opener);
  // Ends a running authorize() with `cancelled` and closes the port.
  void cancel();

  // The authorization page address for a redirect address, state and challenge.
  static std::string authorizationUrl(DiskType disk, const ServiceAddresses& addresses,
                                      const std::string& redirectUri, const std::string& state,
                                      const std::string& challenge);

 private:
  DiskType disk_;
  ServiceAddresses addresses_;
  std::chrono::milliseconds timeout_;
  std::unique_ptr<OAuthLoopbackListener> listener_;
  bool cancelled_ = false;
};

// authorize(), then the tokens go to accounts.addToken. OAuthError reaches the caller; the
// answer of addToken is given otherwise.
Task<AuthTokenAnswer> loginAndLink(OAuthLogin& login, DiskType disk, AuthListCubit& accounts,
                                   UrlOpener opener);

}  // namespace zorv
