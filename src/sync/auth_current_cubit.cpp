#include "sync/auth_current_cubit.h"

#include <exception>

#include "documents/json_text.h"
#include "runtime/logger.h"

namespace zorv {

AuthCurrentCubit::AuthCurrentCubit(SettingsBox& keysBox)
    : Cubit(AuthCurrentState{}), keysBox_(keysBox) {
  loadSettings();
}

void AuthCurrentCubit::loadSettings() {
  const auto saved = keysBox_.get(kKey);
  if (!saved)
    return;
  try {
    const Json json = parseJsonText(*saved);
    if (json.is_null())
      return;  // no account was current
    if (!json.is_object()) {
      clear();
      return;
    }
    set(AuthDoc::fromJson(json));
  } catch (const std::exception&) {
    // The saved text is not shown: it holds tokens.
    logWarning("the saved current account does not read; no account is current");
    clear();
  }
}

void AuthCurrentCubit::set(const AuthDoc& auth) {
  if (!auth.hasKey()) {
    clear();
    return;
  }
  keysBox_.put(kKey, auth.toJson().dump());
  emit(AuthCurrentState{auth});
}

void AuthCurrentCubit::clear() {
  keysBox_.put(kKey, "null");
  emit(AuthCurrentState{});
}

}  // namespace zorv
