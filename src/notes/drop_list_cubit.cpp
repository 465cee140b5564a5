#include "notes/drop_list_cubit.h"

#include <utility>

#include "runtime/spawn.h"

namespace zorv {

DropListCubit::DropListCubit(Store<DropDoc>& drops, DocFilterCubit& filter)
    : Cubit(DropListState{}), drops_(drops), filter_(filter) {
  filterSubscription_ = filter_.listen([this](const DocFilter& next) { spawn(loadList(next)); });
}

Task<void> DropListCubit::loadList(DocFilter filter) {
  DropListState loading = state();
  loading.isLoading = true;
  emit(std::move(loading));
  auto list = rows_.find(drops_.database(), drops_.name(), filter);
  emit(DropListState{.list = std::move(list),
                     .isLoading = false,
                     .isAllAreas = filter.area.empty(),
                     .isTrash = filter.isTrash,
                     .isOccurred = filter.isOccurred});
  co_return;
}

Task<void> DropListCubit::reloadList() {
  co_await loadList(filter_.state());
}

}  // namespace zorv
