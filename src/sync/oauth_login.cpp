/*
 * Runs a browser sign-in from opening the page to receiving tokens. authorize makes a fresh state
 * and PKCE pair, opens the loopback listener, has the opener show the page built by
 * authorizationUrl, awaits the code and passes it to exchangeAuthorizationCode. cancel sets a flag
 * and settles the listener, which between them cover the time before, during and after the wait.
 * loginAndLink adds the last step and passes the tokens on to the accounts.
 */
#include "sync/oauth_login.h"

#include "sync/auth_list_cubit.h"
#include "sync/oauth_code_exchange.h"
#include "sync/oauth_error.h"
#include "sync/pkce.h"
#include "sync/url_query.h"

namespace zorv {
namespace {

constexpr const char* kGoogleScopes =
    "openid email profile https://www.googleapis.com/auth/drive.file "
    "https://www.googleapis.com/auth/drive.appdata";

// Google and Yandex are the disks a browser sign-in reaches.
void requireOAuthDisk(DiskType disk) {
  if (disk != DiskType::google && disk != DiskType::yandex)
    throw OAuthError(OAuthError::Kind::openFailed,
                     "no browser sign-in for the disk " + std::string(diskTypeName(disk)));
}

const std::string& clientIdOf(DiskType disk, const ServiceAddresses& addresses) {
  // Any disk but Google is taken for Yandex, so authorize runs requireOAuthDisk first.
  return disk == DiskType::google ? addresses.googleClientId : addresses.yandexClientId;
}

std::string tokenUrlOf(DiskType disk, const ServiceAddresses& addresses) {
  return disk == DiskType::google ? addresses.googleTokenUrl : addresses.yandexOauthUrl + "/token";
}

}  // namespace

OAuthLogin::OAuthLogin(DiskType disk, ServiceAddresses addresses, std::chrono::milliseconds timeout)
    : disk_(disk), addresses_(std::move(addresses)), timeout_(timeout) {}

OAuthLogin::~OAuthLogin() = default;

std::string OAuthLogin::authorizationUrl(DiskType disk, const ServiceAddresses& addresses,
                                         const std::string& redirectUri, const std::string& state,
                                         const std::string& challenge) {
  QueryParams params = {{"response_type", "code"},     {"client_id", clientIdOf(disk, addresses)},
                        {"redirect_uri", redirectUri}, {"state", state},
                        {"code_challenge", challenge}, {"code_challenge_method", "S256"}};
  if (disk == DiskType::google) {
    // Offline access with consent, so Google hands out a refresh token every time.
    params.insert(params.end(),
                  {{"scope", kGoogleScopes}, {"access_type", "offline"}, {"prompt", "consent"}});
    return withQuery(addresses.googleOauthUrl + "/o/oauth2/v2/auth", params);
  }
  return withQuery(addresses.yandexOauthUrl + "/authorize", params);
}

// Works on this object's members, so the OAuthLogin must outlive the task.
Task<RenewedTokens> OAuthLogin::authorize(UrlOpener opener) {
  requireOAuthDisk(disk_);
  if (clientIdOf(disk_, addresses_).empty()) {
    throw OAuthError(OAuthError::Kind::openFailed,
                     disk_ == DiskType::google
                         ? "no Google client id is set (ZORVAPP_GOOGLE_CLIENT_ID)"
                         : "no Yandex client id is set (ZORVAPP_YANDEX_CLIENT_ID)");
  }
  // cancelled_ is never cleared, so a login cancelled before authorize starts ends here.
  if (cancelled_)
    throw OAuthError(OAuthError::Kind::cancelled, "the sign-in was cancelled");
  const std::string state = randomUrlSafeText(32);
  // The page gets only the challenge; the verifier stays here until the token request, where it
  // proves that both come from the same client.
  const PkcePair pkce = newPkcePair();
  // The listener comes before the page address, because the redirect address needs its port.
  listener_ = std::make_unique<OAuthLoopbackListener>(state, timeout_);
  const std::string redirectUri = listener_->redirectUri();
  Task<bool> opening =
      opener(authorizationUrl(disk_, addresses_, redirectUri, state, pkce.challenge));
  const bool opened = co_await opening;
  if (!opened) {
    listener_->cancel();
    throw OAuthError(OAuthError::Kind::openFailed, "the authorization page could not be opened");
  }
  // The redirect may have arrived while the opener was awaited; the listener keeps it, and this
  // wait then ends at once.
  Task<std::string> waiting = listener_->waitForCode();
  std::string code = co_await waiting;
  auto http = std::make_shared<HttpClient>();
  // OAuth requires the same redirect address here as in the page request, so the same string is
  // sent.
  CodeExchange exchange{tokenUrlOf(disk_, addresses_), clientIdOf(disk_, addresses_),
                        std::move(code), pkce.verifier, redirectUri};
  Task<RenewedTokens> exchanged = exchangeAuthorizationCode(http, std::move(exchange));
  RenewedTokens tokens = co_await exchanged;
  // A cancel during the exchange finds the listener already settled, so the flag is what discards
  // the tokens.
  if (cancelled_)
    throw OAuthError(OAuthError::Kind::cancelled, "the sign-in was cancelled");
  co_return tokens;
}

void OAuthLogin::cancel() {
  cancelled_ = true;
  if (listener_)
    listener_->cancel();
}

// The disk must be the one the login was made for, since its name goes to addToken with the
// tokens.
Task<AuthTokenAnswer> loginAndLink(OAuthLogin& login, DiskType disk, AuthListCubit& accounts,
                                   UrlOpener opener) {
  Task<RenewedTokens> authorizing = login.authorize(std::move(opener));
  RenewedTokens tokens = co_await authorizing;
  Task<AuthTokenAnswer> adding =
      accounts.addToken(std::move(tokens.accessToken), std::string(diskTypeName(disk)),
                        std::move(tokens.refreshToken));
  co_return co_await adding;
}

}  // namespace zorv
