/*
 * Keeps one account current: its JSON text goes into the settings box first, then a background
 * build connects the disk client and derives the cipher, and the three are emitted as one state.
 * `generation_` rises with each set or clear, and a build or a token renewal publishes only while
 * its own number is still the latest. `running_` counts unfinished builds for `ready` and
 * `reconnect`. Coroutines that may outlive the cubit hold a weak pointer to `self_` and look at it
 * before they use members after a wait.
 */
#include "sync/auth_current_cubit.h"

#include <exception>
#include <utility>

#include "documents/json_text.h"
#include "documents/timestamp.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/sleep.h"
#include "runtime/spawn.h"
#include "sync/auth_list_cubit.h"
#include "sync/token_renewal.h"
#include "sync/zorvdisk.h"

namespace zorv {

AuthCurrentCubit::AuthCurrentCubit(SettingsBox& keysBox, ServiceAddresses addresses,
                                   std::shared_ptr<HttpClient> http)
    : Cubit(AuthCurrentState{}),
      keysBox_(keysBox),
      addresses_(std::move(addresses)),
      http_(http ? std::move(http) : std::make_shared<HttpClient>()),
      self_(std::make_shared<AuthCurrentCubit*>(this)) {
  // Comes last, because a restored account starts a build that needs `self_`, `http_` and
  // `addresses_`.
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

// Until the new build emits, `state()` still shows the previous account although the box already
// holds the new one.
std::optional<std::uint64_t> AuthCurrentCubit::begin(const AuthDoc& auth) {
  if (!auth.diskType || !auth.hasKey()) {
    clear();
    return std::nullopt;
  }
  keysBox_.put(kKey, auth.toJson().dump());
  // With `generation_` at 4 this gives 5; a build still holding 4 then fails its check and drops
  // its result.
  return ++generation_;
}

void AuthCurrentCubit::set(const AuthDoc& auth) {
  if (const auto generation = begin(auth))
    spawn(build(auth, *generation));
}

Task<void> AuthCurrentCubit::setAndWait(AuthDoc auth) {
  if (const auto generation = begin(auth)) {
    Task<void> building = build(std::move(auth), *generation);
    co_await building;
  }
}

void AuthCurrentCubit::clear() {
  // Raised here too, or a build still under way would bring the cleared account back.
  ++generation_;
  keysBox_.put(kKey, "null");
  emit(AuthCurrentState{});
}

void AuthCurrentCubit::reconnect() {
  if (running_ > 0 || !state().auth)
    return;
  // Keeps the generation, as the account is the same; a `set` or `clear` meanwhile still overtakes
  // this build.
  spawn(build(*state().auth, generation_));
}

Task<void> AuthCurrentCubit::ready() {
  const std::weak_ptr<AuthCurrentCubit*> alive = self_;
  // Set-ups are rare and short; a light poll keeps this free of waiter bookkeeping.
  while (!alive.expired() && running_ > 0)
    co_await sleep(std::chrono::milliseconds(20));
}

Task<void> AuthCurrentCubit::build(AuthDoc auth, std::uint64_t generation) {
  const std::weak_ptr<AuthCurrentCubit*> alive = self_;
  ++running_;
  // Lowers the count on every way out of the coroutine, exceptions included; otherwise `ready`
  // would poll forever and `reconnect` would do nothing.
  struct Done {
    std::weak_ptr<AuthCurrentCubit*> alive;
    ~Done() {
      if (const auto self = alive.lock())
        --(*self)->running_;
    }
  } done{alive};

  RefreshCallback refresh;
  if (*auth.diskType == DiskType::google && auth.refresh && !auth.refresh->empty()) {
    // The callback keeps its own copy of the account, so a renewal that brings no refresh token
    // keeps the last one known.
    refresh = makeGoogleRenewal(
        http_, addresses_, auth.token, *auth.refresh,
        [alive, auth, generation](const RenewedTokens& tokens) mutable -> Task<void> {
          auth.token = tokens.accessToken;
          if (tokens.refreshToken)
            auth.refresh = tokens.refreshToken;
          auth.updatedAt = now();
          const auto self = alive.lock();
          if (!self)
            co_return;
          Task<void> stored = (*self)->renewed(auth, generation);
          co_await stored;
        });
  }
  Task<std::shared_ptr<ZorvdiskAbstract>> connecting =
      Zorvdisk::init(*auth.diskType, std::move(refresh), auth.token, addresses_, http_);
  std::shared_ptr<ZorvdiskAbstract> disk = co_await connecting;
  // Not an end: the state is still published with a null disk, so `canSync` is false and
  // `reconnect` has an account to work on.
  if (!disk)
    logWarning("the current account's disk could not be set up; sync waits");
  // The key is set here: `begin` refuses an account without one, and `reconnect` takes an account
  // that an earlier build published.
  Task<ZorvCrypt> deriving = ZorvCrypt::create(*auth.key);
  ZorvCrypt crypt = co_await deriving;
  const auto self = alive.lock();
  if (!self || (*self)->generation_ != generation)
    co_return;  // overtaken by a later set or clear
  (*self)->emit(AuthCurrentState{std::move(auth), std::move(disk),
                                 std::make_shared<const ZorvCrypt>(std::move(crypt))});
}

Task<void> AuthCurrentCubit::renewed(AuthDoc auth, std::uint64_t generation) {
  if (generation_ != generation)
    co_return;  // the account is no longer current
  keysBox_.put(kKey, auth.toJson().dump());
  AuthCurrentState next = state();
  next.auth = auth;
  emit(std::move(next));
  // The account list stores its own record of this account, so the new token has to be written
  // there as well.
  if (services().isRegistered<AuthListCubit>()) {
    Task<AuthDoc> listed = services().get<AuthListCubit>().updateToken(std::move(auth));
    co_await listed;
  }
}

}  // namespace zorv
