#pragma once

#include <optional>

#include "runtime/cubit.h"
#include "storage/settings_box.h"
#include "sync/auth_doc.h"

namespace zorv {

// The current account. The disk client and the account's cipher join this state with sync.
struct AuthCurrentState {
  std::optional<AuthDoc> auth{};

  bool operator==(const AuthCurrentState&) const = default;
};

// Holds the current account and keeps it, as JSON text, under "auth_current" in the encrypted
// settings box, so the next start restores it.
class AuthCurrentCubit : public Cubit<AuthCurrentState> {
 public:
  static constexpr const char* kKey = "auth_current";

  // Starts empty and restores the saved account at once.
  explicit AuthCurrentCubit(SettingsBox& keysBox);

  // Makes the account current; an account without a key clears the current account instead.
  void set(const AuthDoc& auth);
  // No current account; the box keeps the text null.
  void clear();

 private:
  void loadSettings();

  SettingsBox& keysBox_;
};

}  // namespace zorv
