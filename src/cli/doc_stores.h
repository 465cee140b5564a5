#pragma once

#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/key_access.h"
#include "runtime/main_loop.h"
#include "storage/local_database.h"
#include "storage/store.h"

namespace zorv::cli {

// Opens one store's database with the secrets of the chosen secret store.
template <typename T>
std::unique_ptr<Store<T>> openDocStore(Io& io, const std::string& name) {
  std::unique_ptr<Store<T>> store;
  withKeyStorage(io, [&](KeyStorage& keys) {
    store = blockOn(initStore<T>(io.options.dataDir, keys, name));
    return kExitOk;
  });
  return store;
}

}  // namespace zorv::cli
