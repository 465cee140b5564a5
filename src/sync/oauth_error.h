#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zorv {

// Why a browser sign-in did not give tokens. The text never carries a code, a token or the
// verifier.
class OAuthError : public std::runtime_error {
 public:
  enum class Kind {
    cancelled,       // cancel() was called
    timedOut,        // no redirect came in time
    denied,          // the redirect carried an `error` parameter (the person said no)
    stateMismatch,   // the redirect's `state` was missing or not ours
    noCode,          // the redirect carried no code
    openFailed,      // the opener could not open the authorization page
    listenFailed,    // no loopback port could be opened
    exchangeFailed,  // the token endpoint gave no tokens
  };

  OAuthError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  Kind kind() const { return kind_; }
  // The translation key of the message bar text, e.g. "auth.loginCancelled".
  std::string_view messageKey() const;

 private:
  Kind kind_;
};

}  // namespace zorv
