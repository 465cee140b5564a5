#include "notes/flow_list_cubit.h"

#include <utility>

#include "notes/doc_queries.h"
#include "runtime/spawn.h"

namespace zorv {

FlowListCubit::FlowListCubit(Store<FlowDoc>& flows, DocFilterCubit& filter)
    : Cubit(FlowListState{}), flows_(flows), filter_(filter) {
  filterSubscription_ = filter_.listen([this](const DocFilter& next) { spawn(loadList(next)); });
}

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

Task<void> FlowListCubit::reloadList() {
  co_await loadList(filter_.state());
}

}  // namespace zorv
