#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "documents/json.h"
#include "runtime/task.h"
#include "sync/http_client.h"
#include "sync/service_addresses.h"
#include "sync/zorvdisk_google.h"

namespace zorv {

// What a renewal gives: a new access token and, sometimes, a new refresh token.
struct RenewedTokens {
  std::string accessToken;
  std::optional<std::string> refreshToken{};
};

// The tokens of a token endpoint's JSON answer: a non-empty "access_token" and, when present and
// not empty, "refresh_token"; none when the access token is missing or a value has a wrong kind.
std::optional<RenewedTokens> tokensFromJson(const Json& json);

// POST relay + "/api/refresh" with {"refresh_token": ...}; none on any failure.
Task<std::optional<RenewedTokens>> renewAtRelay(std::shared_ptr<HttpClient> http,
                                                std::string relayUrl, std::string refreshToken);

// The OAuth token endpoint's refresh grant (form fields grant_type, client_id, refresh_token);
// none on any failure, including a revoked refresh token (invalid_grant).
Task<std::optional<RenewedTokens>> renewAtTokenEndpoint(std::shared_ptr<HttpClient> http,
                                                        std::string tokenUrl, std::string clientId,
                                                        std::string refreshToken);

// The renewal a Google disk client is given for an account with a refresh token: the token
// endpoint first when a client id is set (accounts of the browser sign-in), then the relay
// (accounts linked through it). It remembers the latest refresh token
// and the latest access token; `onRenewed` (may be empty) lets the account side store the new
// tokens. When both fail it gives the latest access token it knows, which the client then meets
// as one more 401.
RefreshCallback makeGoogleRenewal(std::shared_ptr<HttpClient> http, ServiceAddresses addresses,
                                  std::string accessToken, std::string refreshToken,
                                  std::function<Task<void>(const RenewedTokens&)> onRenewed);

}  // namespace zorv
