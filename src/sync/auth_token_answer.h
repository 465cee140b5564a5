#pragma once

#include <string_view>

namespace zorv {

// The outcome of linking or unlinking an account; the link handler shows its message key.
enum class AuthTokenAnswer {
  addedYandex,
  addedGoogle,
  deleted,
  unknownDisk,
  duplicateToken,
  emptyLogin,
  emptyToken,
  emptyDisk,
};

// The translation key of the answer, e.g. "auth.yandexWasAdded".
std::string_view authTokenAnswerMessage(AuthTokenAnswer answer);

}  // namespace zorv
