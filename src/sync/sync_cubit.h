#pragma once

#include "runtime/cubit.h"

namespace zorv {

struct SyncState {
  int count = 0;
  // Flips on every published change, so a change that keeps the length is still a new state.
  bool toggle = false;

  bool operator==(const SyncState&) const = default;
};

// Publishes the length of the sync queue.
class SyncCubit : public Cubit<SyncState> {
 public:
  SyncCubit() : Cubit(SyncState{}) {}

  void setCount(int count);
};

}  // namespace zorv
