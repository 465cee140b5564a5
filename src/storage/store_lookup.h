#pragma once

#include "runtime/service_registry.h"
#include "storage/deleted_store.h"
#include "storage/store.h"

namespace zorv {

// The store registered for T at start-up; an unregistered type is a programming error.
template <typename T>
Store<T>& getStore() {
  return services().get<Store<T>>();
}

inline DeletedStore& getDeletedStore() {
  return services().get<DeletedStore>();
}

}  // namespace zorv
