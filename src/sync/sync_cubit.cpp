/*
 * Publishes a count, inverting the toggle so equal counts still differ.
 */
#include "sync/sync_cubit.h"

namespace zorv {

void SyncCubit::setCount(int count) {
  emit(SyncState{.count = count, .toggle = !state().toggle});
}

}  // namespace zorv
