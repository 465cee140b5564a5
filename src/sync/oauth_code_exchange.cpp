/*
 * Trades an authorization code for tokens with one form POST. The answer passes three checks in
 * order: a 2xx status, a JSON object, and an access token in it. A failed check or an HttpError
 * becomes an OAuthError made by exchangeError.
 */
#include "sync/oauth_code_exchange.h"

#include "documents/json_fields.h"
#include "sync/disk_json.h"
#include "sync/oauth_error.h"
#include "sync/url_query.h"

namespace zorv {
namespace {

OAuthError exchangeError(const std::string& why) {
  return OAuthError(OAuthError::Kind::exchangeFailed, "the token endpoint " + why);
}

// The answer's `error` when it is a plain machine name such as "invalid_grant".
std::string errorName(const std::optional<Json>& json) {
  if (!json)
    return {};
  const Json& error = member(*json, "error");
  if (!error.is_string())
    return {};
  const std::string name = error.get<std::string>();
  // The text goes into an error message, so only 1 to 64 lowercase letters and underscores pass:
  // "invalid_grant" gives " (invalid_grant)", while "Bad code" gives nothing.
  if (name.empty() || name.size() > 64 ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
    return {};
  return " (" + name + ")";
}

}  // namespace

Task<RenewedTokens> exchangeAuthorizationCode(std::shared_ptr<HttpClient> http,
                                              CodeExchange exchange) {
  HttpRequest request;
  request.method = "POST";
  request.url = exchange.tokenUrl;
  request.headers = {{"Accept", "application/json"}};
  // A form body has the shape of a URL query, so the query builder serves for it.
  const std::string form = withQuery("", {{"grant_type", "authorization_code"},
                                          {"code", exchange.code},
                                          {"client_id", exchange.clientId},
                                          {"code_verifier", exchange.verifier},
                                          {"redirect_uri", exchange.redirectUri}});
  request.body = form.substr(1);  // without the leading "?"
  request.contentType = "application/x-www-form-urlencoded";
  HttpResponse response;
  try {
    Task<HttpResponse> sent = http->send(std::move(request));
    response = co_await sent;
  } catch (const HttpError& e) {
    throw exchangeError(std::string("could not be reached: ") + e.what());
  }
  // Parsed before the status is looked at, because a refusal can carry its reason in the JSON; a
  // refusal without JSON is reported by its status alone.
  const std::optional<Json> json = parseJsonObject(response.body);
  if (!response.ok())
    throw exchangeError("answered status " + std::to_string(response.status) + errorName(json));
  if (!json)
    throw exchangeError("gave no JSON object");
  std::optional<RenewedTokens> tokens = tokensFromJson(*json);
  if (!tokens)
    throw exchangeError("gave no access token");
  co_return std::move(*tokens);
}

}  // namespace zorv
