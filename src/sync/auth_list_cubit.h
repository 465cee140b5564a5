#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/cubit.h"
#include "runtime/task.h"
#include "storage/store.h"
#include "sync/account_info.h"
#include "sync/auth_doc.h"
#include "sync/auth_token_answer.h"

namespace zorv {

// A token's account as the provider tells it, not stored yet, so a person can confirm it first.
struct ResolvedToken {
  // addedYandex or addedGoogle when `account` is set; otherwise why the token cannot be linked.
  AuthTokenAnswer answer;
  std::optional<AuthDoc> account{};  // disk type, login and picture filled in
};

struct AuthListState {
  std::vector<AuthDoc> list{};

  bool operator==(const AuthListState&) const = default;
};

// All linked accounts, in the store's order. Loads the list when created.
class AuthListCubit : public Cubit<AuthListState> {
 public:
  // Without `info`, the provider services are reached at the addresses of the environment,
  // read when the first account is linked.
  explicit AuthListCubit(Store<AuthDoc>& store, std::shared_ptr<AccountInfo> info = nullptr);

  Task<void> loadList();
  // Links the account of a token: asks the provider for its login and picture and writes a new
  // record under login + "@" + disk, replacing any record of that id whole (its key too).
  // `type` is a disk name ("yandex", "google"). Errors of the Yandex login service reach the
  // caller.
  Task<AuthTokenAnswer> addToken(std::optional<std::string> token, std::string type,
                                 std::optional<std::string> refresh);
  // addToken's checks and provider questions without storing anything.
  Task<ResolvedToken> resolveToken(std::optional<std::string> token, std::string type,
                                   std::optional<std::string> refresh);
  // Stores an account that resolveToken gave and reloads the list; duplicateToken when its token
  // was linked meanwhile.
  Task<AuthTokenAnswer> storeAccount(AuthDoc account);
  Task<std::optional<AuthDoc>> getToken(std::string id);
  // Writes the account under its id and reloads the list; gives the written record.
  Task<AuthDoc> updateToken(AuthDoc doc);
  // Removes the account and reloads the list.
  Task<AuthTokenAnswer> deleteToken(std::string id);

 private:
  AccountInfo& info();

  Store<AuthDoc>& store_;
  std::shared_ptr<AccountInfo> info_;
};

}  // namespace zorv
