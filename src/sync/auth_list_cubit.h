#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/cubit.h"
#include "runtime/task.h"
#include "storage/store.h"
#include "sync/auth_doc.h"

namespace zorv {

struct AuthListState {
  std::vector<AuthDoc> list{};

  bool operator==(const AuthListState&) const = default;
};

// All linked accounts, in the store's order. Loads the list when created.
class AuthListCubit : public Cubit<AuthListState> {
 public:
  explicit AuthListCubit(Store<AuthDoc>& store);

  Task<void> loadList();
  Task<std::optional<AuthDoc>> getToken(std::string id);
  // Writes the account under its id and reloads the list; gives the written record.
  Task<AuthDoc> updateToken(AuthDoc doc);

 private:
  Store<AuthDoc>& store_;
};

}  // namespace zorv
