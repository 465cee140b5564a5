#include "notes/drop_list_cubit.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

#include "notes/doc_queries.h"
#include "notes/drop_record_preview.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/sleep.h"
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
  const std::uint64_t load = ++loads_;
  if (texts_.isRunning() && !listConditions(filter).search.empty()) {
    // A search reads every text: the worker, on its cores, ends sooner than the loop would make
    // the missing ones, and the loop stays free meanwhile.
    auto finished = texts_.finished();
    co_await finished;
    if (load != loads_)
      co_return;  // a later load shows its own result
  }
  if (rows_.unread(drops_.database(), drops_.name()) <= kReadAheadStep) {
    // At once: every turn of the loop a step waited for would delay the list of a keystroke.
    takeSearchTexts();
    show(rows_.find(drops_.database(), drops_.name(), filter), filter);
    co_return;
  }
  // A first query reads every record and sorts tens of thousands of rows, while the window is
  // being built: both are done in steps, letting the loop draw and handle input in between.
  const std::weak_ptr<int> alive = alive_;
  const std::vector<std::string> keys = drops_.database().keys(drops_.name());
  for (std::size_t first = 0; first < keys.size(); first += kReadAheadStep) {
    const std::size_t count = std::min(kReadAheadStep, keys.size() - first);
    rows_.readAhead(drops_.database(), drops_.name(), filter,
                    std::span(keys).subspan(first, count));
    auto pause = sleep(std::chrono::milliseconds(0));
    co_await pause;
    if (alive.expired() || load != loads_)
      co_return;
  }
  rows_.startFind(drops_.database(), drops_.name(), filter);
  while (rows_.sortStep()) {
    auto pause = sleep(std::chrono::milliseconds(0));
    co_await pause;
    if (alive.expired() || load != loads_)
      co_return;
  }
  takeSearchTexts();
  show(rows_.finishFind(drops_.database(), drops_.name(), filter), filter);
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
  const auto record = drops_.database().view(drops_.name(), row.id);
  if (!record)
    return {};
  try {
    return dropRecordPreview(record->text());
  } catch (const TypeError& error) {
    logError(std::string("a drop's preview does not read: ") + error.what());
    return {};
  }
}

}  // namespace zorv
