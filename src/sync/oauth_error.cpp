/*
 * Maps each kind of sign-in failure to a translation key; some kinds share one, such as
 * stateMismatch and noCode.
 */
#include "sync/oauth_error.h"

namespace zorv {

std::string_view OAuthError::messageKey() const {
  switch (kind_) {
    case Kind::cancelled:
      return "auth.loginCancelled";
    case Kind::timedOut:
      return "auth.loginTimedOut";
    case Kind::denied:
      return "auth.loginDenied";
    case Kind::stateMismatch:
    case Kind::noCode:
      return "auth.loginWrongAnswer";
    case Kind::openFailed:
      return "auth.loginOpenFailed";
    case Kind::listenFailed:
    case Kind::exchangeFailed:
      return "auth.loginFailed";
  }
  // Reached only for a value outside the enum.
  return "auth.loginFailed";
}

}  // namespace zorv
