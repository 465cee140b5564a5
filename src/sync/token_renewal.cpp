/*
 * Trades a refresh token for a new access token over HTTP, for use when the disk client meets a
 * 401. makeGoogleRenewal returns a callback whose runs share one RenewalState; renew tries the
 * token endpoint, then the relay, and writes what it got back into that state, so the next run
 * starts from the newest tokens. Both senders go through postForTokens, which turns HTTP errors
 * and unusable answers into none, the signal for renew to move on.
 */
#include "sync/token_renewal.h"

#include "documents/json_fields.h"
#include "runtime/logger.h"
#include "sync/disk_json.h"
#include "sync/url_query.h"

namespace zorv {
namespace {

// Tokens never reach a log line: only the step and the status.
std::optional<RenewedTokens> tokensFromAnswer(const HttpResponse& response, std::string_view step) {
  if (!response.ok()) {
    logWarning("token renewal at the " + std::string(step) + " answered status " +
               std::to_string(response.status));
    return std::nullopt;
  }
  const std::optional<Json> json = parseJsonObject(response.body);
  if (!json) {
    logWarning("token renewal at the " + std::string(step) + " gave no JSON object");
    return std::nullopt;
  }
  std::optional<RenewedTokens> tokens = tokensFromJson(*json);
  if (!tokens)
    logWarning("token renewal at the " + std::string(step) + " gave no access token");
  return tokens;
}

Task<std::optional<RenewedTokens>> postForTokens(std::shared_ptr<HttpClient> http,
                                                 HttpRequest request, std::string step) {
  // This assignment replaces the header list, so a header set earlier by a caller would be lost;
  // the body's kind travels in contentType instead.
  request.headers = {{"Accept", "application/json"}};
  try {
    const HttpResponse response = co_await http->send(std::move(request));
    co_return tokensFromAnswer(response, step);
  } catch (const HttpError& e) {
    logWarning("token renewal at the " + step + " failed: " + e.what());
  }
  co_return std::nullopt;
}

// Outlives a single run: makeGoogleRenewal creates it once, and the callback and running renewals
// share its ownership.
struct RenewalState {
  std::shared_ptr<HttpClient> http;
  ServiceAddresses addresses;
  std::string accessToken;
  std::string refreshToken;
  std::function<Task<void>(const RenewedTokens&)> onRenewed;
};

Task<std::string> renew(std::shared_ptr<RenewalState> state) {
  // With a client id of our own, accounts are linked by the browser sign-in, whose refresh
  // tokens only the token endpoint knows: it goes first, so their renewal never waits for the
  // relay nor hands it their refresh token. The relay stays for accounts linked through it.
  std::optional<RenewedTokens> tokens;
  if (!state->addresses.googleClientId.empty()) {
    Task<std::optional<RenewedTokens>> atEndpoint =
        renewAtTokenEndpoint(state->http, state->addresses.googleTokenUrl,
                             state->addresses.googleClientId, state->refreshToken);
    tokens = co_await atEndpoint;
  }
  if (!tokens) {
    Task<std::optional<RenewedTokens>> atRelay =
        renewAtRelay(state->http, state->addresses.authRelayUrl, state->refreshToken);
    tokens = co_await atRelay;
  }
  if (!tokens)
    co_return state->accessToken;
  // Both tokens are kept before onRenewed runs: should it throw, the next run still has the newest
  // refresh token. An answer without a refresh token leaves the known one in place.
  state->accessToken = tokens->accessToken;
  if (tokens->refreshToken)
    state->refreshToken = *tokens->refreshToken;
  if (state->onRenewed) {
    Task<void> stored = state->onRenewed(*tokens);
    co_await stored;
  }
  co_return state->accessToken;
}

}  // namespace

std::optional<RenewedTokens> tokensFromJson(const Json& json) {
  const Json& access = member(json, "access_token");
  const Json& refresh = member(json, "refresh_token");
  // A refresh token of a wrong kind, such as a number, rejects the whole answer, while a null one
  // is accepted. An empty one is dropped: access_token "a" with refresh_token "" gives "a" and no
  // refresh token, so renew keeps the old one.
  if (!access.is_string() || access.get<std::string>().empty() ||
      (!refresh.is_null() && !refresh.is_string()))
    return std::nullopt;
  RenewedTokens tokens{access.get<std::string>()};
  if (refresh.is_string() && !refresh.get<std::string>().empty())
    tokens.refreshToken = refresh.get<std::string>();
  return tokens;
}

Task<std::optional<RenewedTokens>> renewAtRelay(std::shared_ptr<HttpClient> http,
                                                std::string relayUrl, std::string refreshToken) {
  HttpRequest request;
  request.method = "POST";
  request.url = relayUrl + "/api/refresh";
  request.body = Json{{"refresh_token", refreshToken}}.dump();
  request.contentType = "application/json";
  co_return co_await postForTokens(std::move(http), std::move(request), "relay");
}

Task<std::optional<RenewedTokens>> renewAtTokenEndpoint(std::shared_ptr<HttpClient> http,
                                                        std::string tokenUrl, std::string clientId,
                                                        std::string refreshToken) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(tokenUrl);
  // From an empty address withQuery yields "?grant_type=refresh_token&client_id=...", already
  // percent-encoded, so a "&" or "=" inside a token cannot start a new field.
  const std::string form = withQuery(
      "",
      {{"grant_type", "refresh_token"}, {"client_id", clientId}, {"refresh_token", refreshToken}});
  request.body = form.substr(1);  // without the leading "?"
  request.contentType = "application/x-www-form-urlencoded";
  co_return co_await postForTokens(std::move(http), std::move(request), "token endpoint");
}

RefreshCallback makeGoogleRenewal(std::shared_ptr<HttpClient> http, ServiceAddresses addresses,
                                  std::string accessToken, std::string refreshToken,
                                  std::function<Task<void>(const RenewedTokens&)> onRenewed) {
  auto state = std::make_shared<RenewalState>(
      RenewalState{std::move(http), std::move(addresses), std::move(accessToken),
                   std::move(refreshToken), std::move(onRenewed)});
  // The lambda is no coroutine itself; renew takes its own shared_ptr, so a suspended renewal
  // keeps the state even when the callback is destroyed.
  return [state] { return renew(state); };
}

}  // namespace zorv
