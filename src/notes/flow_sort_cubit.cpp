/*
 * Holds one flow's sorted drops as state. A load emits the old list as loading, awaits the query,
 * then emits the new list or, on failure, the old one again.
 */
#include "notes/flow_sort_cubit.h"

#include <exception>
#include <utility>

#include "notes/flow_order.h"
#include "runtime/logger.h"

namespace zorv {

FlowSortCubit::FlowSortCubit(Store<DropDoc>& drops)
    : Cubit<FlowSortState>(FlowSortState{}), drops_(drops) {}

Task<void> FlowSortCubit::load(std::string flowId) {
  if (isClosed())
    co_return;
  emit(FlowSortState{.list = state().list, .isLoading = true});
  // Stays unset on failure, which tells a failed load from an empty flow.
  std::optional<std::vector<DropDoc>> list;
  std::string failure;
  try {
    list = co_await loadFlowDrops(drops_, flowId);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // The cubit may have closed during the await.
  if (isClosed())
    co_return;
  if (!list) {
    logError("flow " + flowId + ": its drops cannot be listed: " + failure);
    emit(FlowSortState{.list = state().list, .isLoading = false});
    co_return;
  }
  emit(FlowSortState{.list = std::move(*list), .isLoading = false});
}

void FlowSortCubit::clear() {
  emit(FlowSortState{});
}

}  // namespace zorv
