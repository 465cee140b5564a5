#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/task.h"
#include "sync/http_client.h"
#include "sync/token_renewal.h"

namespace zorv {

// What the authorization code grant sends to the token endpoint.
struct CodeExchange {
  std::string tokenUrl;
  std::string clientId;
  std::string code;
  std::string verifier;
  std::string redirectUri;
};

// POST of the authorization_code grant (form fields grant_type, code, client_id, code_verifier,
// redirect_uri). The tokens of a 2xx JSON answer; throws OAuthError (exchangeFailed) naming the
// status and the answer's `error` otherwise, never the code or a token.
Task<RenewedTokens> exchangeAuthorizationCode(std::shared_ptr<HttpClient> http,
                                              CodeExchange exchange);

}  // namespace zorv
