/*
 * Maps each outcome of linking or unlinking to its translation key; it holds no shown text itself.
 */
#include "sync/auth_token_answer.h"

namespace zorv {

std::string_view authTokenAnswerMessage(AuthTokenAnswer answer) {
  switch (answer) {
    case AuthTokenAnswer::addedYandex:
      return "auth.yandexWasAdded";
    case AuthTokenAnswer::addedGoogle:
      return "auth.googleWasAdded";
    case AuthTokenAnswer::deleted:
      return "auth.tokenWasDeleted";
    case AuthTokenAnswer::unknownDisk:
      return "auth.unknownDisk";
    case AuthTokenAnswer::duplicateToken:
      return "auth.tokenDuplicate";
    case AuthTokenAnswer::emptyLogin:
      return "auth.emptyLogin";
    case AuthTokenAnswer::emptyToken:
      return "auth.emptyToken";
    case AuthTokenAnswer::emptyDisk:
      return "auth.emptyDisk";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers can
  // warn when a new answer lacks a case.
  return "auth.unknownDisk";
}

}  // namespace zorv
