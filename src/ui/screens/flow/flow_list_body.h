#pragma once

#include "notes/flow_list_cubit.h"
#include "runtime/subscription.h"
#include "ui/doc_list/lazy_rows.h"

namespace zorv {

// The flows the filter selects (FlowListCubit), or a note that there are none.
class FlowListBody : public LazyRows {
 public:
  FlowListBody();

 private:
  void showState(const FlowListState& state);

  FlowListState state_;
  Subscription listState_;
};

}  // namespace zorv
