#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "crypto/zorv_crypt.h"
#include "runtime/cubit.h"
#include "runtime/task.h"
#include "storage/settings_box.h"
#include "sync/auth_doc.h"
#include "sync/http_client.h"
#include "sync/service_addresses.h"
#include "sync/zorvdisk_abstract.h"

namespace zorv {

// The current account with its disk client and cipher. Sync works only when all three are set.
// The client and the cipher are shared: a renewed token publishes a new state holding the same
// ones, and states compare them by identity.
struct AuthCurrentState {
  std::optional<AuthDoc> auth{};
  std::shared_ptr<ZorvdiskAbstract> disk{};
  std::shared_ptr<const ZorvCrypt> crypt{};

  bool canSync() const { return auth && disk && crypt; }

  bool operator==(const AuthCurrentState&) const = default;
};

// Holds the current account and keeps it, as JSON text, under "auth_current" in the encrypted
// settings box, so the next start restores it. Setting an account builds its disk client
// (network) and cipher (key derivation) without blocking the loop; a later `set` or `clear`
// makes an unfinished set-up's result be dropped.
class AuthCurrentCubit : public Cubit<AuthCurrentState> {
 public:
  static constexpr const char* kKey = "auth_current";

  // Starts empty and restores the saved account at once (its set-up runs in the background).
  // `http` may be null; the disk clients then get their own.
  explicit AuthCurrentCubit(SettingsBox& keysBox,
                            ServiceAddresses addresses = ServiceAddresses::fromEnvironment(),
                            std::shared_ptr<HttpClient> http = nullptr);

  // Makes the account current and starts its set-up; an account without a disk type or a key
  // clears the current account instead.
  void set(const AuthDoc& auth);
  // The same, finished when the state with the disk client and the cipher is published (or
  // the set-up was overtaken by a later set or clear).
  Task<void> setAndWait(AuthDoc auth);
  // No current account; the box keeps the text null.
  void clear();
  // Sets up the current account's disk client again, e.g. after a set-up that failed offline,
  // so sync resumes once the network is back. Nothing happens while a set-up runs.
  void reconnect();
  // Finished once no set-up is running, e.g. the one the constructor started.
  Task<void> ready();

 private:
  void loadSettings();
  // Writes the account and gives the set-up's generation; none when the account cannot be set.
  std::optional<std::uint64_t> begin(const AuthDoc& auth);
  Task<void> build(AuthDoc auth, std::uint64_t generation);
  Task<void> renewed(AuthDoc auth, std::uint64_t generation);

  SettingsBox& keysBox_;
  ServiceAddresses addresses_;
  std::shared_ptr<HttpClient> http_;
  std::uint64_t generation_ = 0;
  int running_ = 0;
  // Lets a renewal that outlives this cubit see that it is gone.
  std::shared_ptr<AuthCurrentCubit*> self_;
};

}  // namespace zorv
