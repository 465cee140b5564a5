/*
 * Follows the filter's area and publishes its reading list. reloadList() never suspends between
 * its loading state and its result, so two loads cannot interleave once running.
 */
#include "notes/drop_helper_cubit.h"

#include <exception>
#include <utility>

#include "notes/doc_queries.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"

namespace zorv {

DropHelperCubit::DropHelperCubit(Store<DropDoc>& drops, DocFilterCubit& filter)
    : Cubit(DropHelperState{}), drops_(drops), filter_(filter) {
  filterSubscription_ = filter_.listen([this](const DocFilter& next) {
    if (next.area != area_)
      spawn(reloadList());
  });
  spawn(reloadList());
}

Task<void> DropHelperCubit::reloadList() {
  const std::string area = filter_.state().area;
  // Set before the query, so a failed load also counts: the filter listener does not retry until
  // the area differs.
  area_ = area;
  // Copying the state keeps the old list in place during loading.
  DropHelperState loading = state();
  loading.isLoading = true;
  emit(std::move(loading));
  try {
    auto list = docs_.find(drops_.database(), drops_.name(), getReadInDocsFilter(area));
    emit(DropHelperState{.list = std::move(list), .isLoading = false});
  } catch (const std::exception& error) {
    logError(std::string("loading the reading list failed: ") + error.what());
    DropHelperState previous = state();
    previous.isLoading = false;
    emit(std::move(previous));
  }
  co_return;
}

}  // namespace zorv
