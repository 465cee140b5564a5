#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/task.h"
#include "sync/auth_token_answer.h"

namespace zorv {

class AuthListCubit;

// An authorization link: host "auth" or path "/auth", with "type", "token" and optionally
// "refresh" in its query.
struct AuthLink {
  std::vector<std::string> parameterNames{};  // in the order given
  std::optional<std::string> type{};
  std::optional<std::string> token{};
  std::optional<std::string> refresh{};
  std::string query{};  // as it came, for the account screen's route

  // "type" is yandex or google and a token is present.
  bool canLink() const;
};

// The link's parameters, or none when it is not an authorization link.
std::optional<AuthLink> parseAuthLink(std::string_view uri);

// What a link did: nothing for a link that is not an authorization link; otherwise the link
// (the account screen opens with its query) and the answer of linking, when it linked.
struct AuthLinkResult {
  AuthLink link;
  std::optional<AuthTokenAnswer> answer{};
};

// The core of the incoming-link listener: logs the parameter names (never values) and links
// the account when the link names a disk and carries a token. Errors of the provider's login
// service reach the caller.
Task<std::optional<AuthLinkResult>> handleAuthLink(AuthListCubit& accounts, std::string uri);

}  // namespace zorv
