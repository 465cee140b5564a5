#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "documents/drop_doc.h"
#include "notes/doc_filter.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_query_cache.h"
#include "runtime/cubit.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

struct DropListState {
  // Shared with the cache, so publishing a long list copies no drop.
  std::vector<std::shared_ptr<const DropDoc>> list{};
  bool isLoading = false;
  bool isAllAreas = false;  // the filter's area was empty
  bool isTrash = false;
  std::optional<bool> isOccurred{};

  bool operator==(const DropListState&) const = default;
};

// The drop list: the drops the filter selects, reloaded on every published filter.
class DropListCubit : public Cubit<DropListState> {
 public:
  DropListCubit(Store<DropDoc>& drops, DocFilterCubit& filter);

  // A failed query is not caught: the state stays loading until the next load succeeds.
  Task<void> loadList(DocFilter filter);
  // loadList with the current filter.
  Task<void> reloadList();

 private:
  Store<DropDoc>& drops_;
  DocFilterCubit& filter_;
  DropQueryCache rows_;
  // Last, so that it ends first.
  Subscription filterSubscription_;
};

}  // namespace zorv
