/*
 * Turns a filter into a flow list in two emits: the old list marked as loading, then a fresh state
 * built from the query result and the filter.
 */
#include "notes/flow_list_cubit.h"

#include <utility>

#include "notes/doc_queries.h"

namespace zorv {

Task<void> FlowListCubit::loadList(DocFilter filter) {
  FlowListState loading = state();
  loading.isLoading = true;
  emit(std::move(loading));
  auto list = docs_.find(flows_.database(), flows_.name(), getFlowDbFilter(filter, &docs_));
  emit(FlowListState{.list = std::move(list),
                     .isLoading = false,
                     .isAllAreas = filter.area.empty(),
                     .isTrash = filter.isTrash,
                     .isOccurred = filter.isOccurred});
  co_return;
}

}  // namespace zorv
