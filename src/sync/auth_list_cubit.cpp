#include "sync/auth_list_cubit.h"

#include "runtime/spawn.h"

namespace zorv {

AuthListCubit::AuthListCubit(Store<AuthDoc>& store) : Cubit(AuthListState{}), store_(store) {
  spawn(loadList());
}

Task<void> AuthListCubit::loadList() {
  emit(state());
  auto list = co_await store_.allDocs();
  emit(AuthListState{std::move(list)});
}

Task<std::optional<AuthDoc>> AuthListCubit::getToken(std::string id) {
  co_return co_await store_.get(std::move(id));
}

Task<AuthDoc> AuthListCubit::updateToken(AuthDoc doc) {
  const std::string id = doc.id;
  AuthDoc written = co_await store_.put(id, std::move(doc));
  spawn(loadList());
  co_return written;
}

}  // namespace zorv
