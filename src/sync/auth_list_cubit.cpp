/*
 * Links accounts and keeps the published list in step with the store. `addToken` runs
 * `resolveToken`, which checks the token and asks the provider, and then `storeAccount`, which
 * writes the record; a caller may run the two apart to ask a person in between. Writes and
 * removals are followed by `loadList`, which emits the store's content as the new state.
 */
#include "sync/auth_list_cubit.h"

#include "documents/json_fields.h"
#include "runtime/spawn.h"
#include "sync/disk_type.h"

namespace zorv {
namespace {

// The non-empty text under the key, or none.
std::optional<std::string> nonEmptyText(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  // A value of another type counts as absent, so a number as login leads to `emptyLogin` and not
  // to an exception.
  if (!value.is_string() || value.get<std::string>().empty())
    return std::nullopt;
  return value.get<std::string>();
}

}  // namespace

AuthListCubit::AuthListCubit(Store<AuthDoc>& store, std::shared_ptr<AccountInfo> info)
    : Cubit(AuthListState{}), store_(store), info_(std::move(info)) {
  // The list is empty until this load has finished.
  spawn(loadList());
}

AccountInfo& AuthListCubit::info() {
  if (!info_)
    info_ = std::make_shared<AccountInfo>(ServiceAddresses::fromEnvironment());
  return *info_;
}

Task<void> AuthListCubit::loadList() {
  emit(state());
  auto list = co_await store_.allDocs();
  emit(AuthListState{std::move(list)});
}

Task<AuthTokenAnswer> AuthListCubit::addToken(std::optional<std::string> token, std::string type,
                                              std::optional<std::string> refresh) {
  Task<ResolvedToken> resolving =
      resolveToken(std::move(token), std::move(type), std::move(refresh));
  ResolvedToken resolved = co_await resolving;
  if (!resolved.account)
    co_return resolved.answer;
  Task<AuthTokenAnswer> storing = storeAccount(std::move(*resolved.account));
  co_return co_await storing;
}

// Checks go from cheap to costly, so an empty token, an unknown disk name or a token already
// linked costs no network call.
Task<ResolvedToken> AuthListCubit::resolveToken(std::optional<std::string> token, std::string type,
                                                std::optional<std::string> refresh) {
  if (!token || token->empty())
    co_return ResolvedToken{AuthTokenAnswer::emptyToken};
  const std::optional<DiskType> diskType = diskTypeFromString(type);
  if (!diskType)
    co_return ResolvedToken{AuthTokenAnswer::emptyDisk};
  const std::optional<AuthDoc> holder = co_await store_.findByStringValue(*token);
  if (holder)
    co_return ResolvedToken{AuthTokenAnswer::duplicateToken};

  std::optional<std::string> login;
  std::optional<std::string> avatar;
  if (*diskType == DiskType::yandex) {
    const Json answer = co_await info().getYandexInfo(*token);
    login = nonEmptyText(answer, "login");
    // Without a login the id would be "@yandex", the same for every such account.
    if (!login)
      co_return ResolvedToken{AuthTokenAnswer::emptyLogin};
    const Json& avatarId = member(answer, "default_avatar_id");
    // The picture is optional: when it cannot be loaded, the account is linked without one.
    if (avatarId.is_string())
      avatar = co_await info().loadYandexIcon(avatarId.get<std::string>());
  } else if (*diskType == DiskType::google) {
    // A failed request gives an empty object here, so it ends as `emptyLogin`, whereas the Yandex
    // call throws.
    const Json answer = co_await info().getGoogleInfo(*token);
    const std::optional<std::string> email = nonEmptyText(answer, "email");
    if (!email)
      co_return ResolvedToken{AuthTokenAnswer::emptyLogin};
    login = email->substr(0, email->find('@'));
    if (answer.contains("picture"))
      avatar = co_await info().loadGoogleAvatar(*token);
  } else {
    // Reached by disk names that are known but have no provider login here, such as "local".
    co_return ResolvedToken{AuthTokenAnswer::unknownDisk};
  }

  // An empty refresh token is stored as none, which the record writes as null.
  if (refresh && refresh->empty())
    refresh.reset();
  co_return ResolvedToken{
      *diskType == DiskType::yandex ? AuthTokenAnswer::addedYandex : AuthTokenAnswer::addedGoogle,
      AuthDoc::init(std::move(avatar), *diskType, std::move(*login), std::move(refresh),
                    std::move(*token))};
}

Task<AuthTokenAnswer> AuthListCubit::storeAccount(AuthDoc account) {
  const std::optional<AuthDoc> holder = co_await store_.findByStringValue(account.token);
  if (holder)
    co_return AuthTokenAnswer::duplicateToken;
  // A missing disk type is taken as local, which the next check refuses.
  const DiskType diskType = account.diskType.value_or(DiskType::local);
  if (account.token.empty() || (diskType != DiskType::yandex && diskType != DiskType::google))
    co_return AuthTokenAnswer::unknownDisk;
  // Copied first, since the account is moved away in the same call that needs its id.
  const std::string id = account.id;
  co_await store_.put(id, std::move(account));
  // Awaited, so the list already shows the account when the caller gets the answer.
  co_await loadList();
  co_return diskType == DiskType::yandex ? AuthTokenAnswer::addedYandex
                                         : AuthTokenAnswer::addedGoogle;
}

Task<std::optional<AuthDoc>> AuthListCubit::getToken(std::string id) {
  co_return co_await store_.get(std::move(id));
}

Task<AuthDoc> AuthListCubit::updateToken(AuthDoc doc) {
  const std::string id = doc.id;
  AuthDoc written = co_await store_.put(id, std::move(doc));
  // Not awaited: the caller gets the written record at once, and the list may follow a little
  // later.
  spawn(loadList());
  co_return written;
}

Task<AuthTokenAnswer> AuthListCubit::deleteToken(std::string id) {
  co_await store_.remove(std::move(id));
  co_await loadList();
  co_return AuthTokenAnswer::deleted;
}

}  // namespace zorv
