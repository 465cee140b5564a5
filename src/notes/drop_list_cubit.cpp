#include "notes/drop_list_cubit.h"

#include <utility>

#include "notes/doc_queries.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"
#include "structured/drop_text.h"

namespace zorv {

DropListCubit::DropListCubit(Store<DropDoc>& drops, DocFilterCubit& filter)
    : Cubit(DropListState{}), drops_(drops), filter_(filter) {
  filterSubscription_ = filter_.listen([this](const DocFilter& next) { spawn(loadList(next)); });
}

Task<void> DropListCubit::loadList(DocFilter filter) {
  DropListState loading = state();
  loading.isLoading = true;
  emit(std::move(loading));
  const std::uint64_t load = ++loads_;
  if (texts_.isRunning() && !listConditions(filter).search.empty()) {
    // A search reads every text: the worker, on its cores, ends sooner than the loop would make
    // the missing ones, and the loop stays free meanwhile.
    auto finished = texts_.finished();
    co_await finished;
    if (load != loads_)
      co_return;  // a later load shows its own result
  }
  takeSearchTexts();
  show(rows_.find(drops_.database(), drops_.name(), filter), filter);
  co_return;
}

Task<void> DropListCubit::reloadList() {
  co_await loadList(filter_.state());
}

void DropListCubit::updateList(const std::vector<std::string>& keys) {
  takeSearchTexts();
  const DocFilter& filter = filter_.state();
  show(rows_.update(drops_.database(), drops_.name(), filter, keys), filter);
}

void DropListCubit::show(std::vector<std::shared_ptr<const DropListRow>> list,
                         const DocFilter& filter) {
  emit(DropListState{.list = std::move(list),
                     .isLoading = false,
                     .isAllAreas = filter.area.empty(),
                     .isTrash = filter.isTrash,
                     .isOccurred = filter.isOccurred});
  if (!texts_.isRunning() && rows_.missingTexts() >= kWorkerTexts)
    texts_.start(rows_.textsToMake(drops_.database(), drops_.name()),
                 [this] { takeSearchTexts(); });
}

void DropListCubit::takeSearchTexts() {
  rows_.installTexts(texts_.takeReady());
}

std::string DropListCubit::previewText(const DropListRow& row) const {
  const auto json = drops_.database().get(drops_.name(), row.id);
  if (!json)
    return {};
  try {
    return dropPreviewText(DropDoc::fromJson(*json));
  } catch (const TypeError& error) {
    logError(std::string("a drop's preview does not read: ") + error.what());
    return {};
  }
}

}  // namespace zorv
