#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "documents/flow_doc.h"
#include "notes/doc_cache.h"
#include "notes/doc_filter.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/cubit.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

struct FlowListState {
  std::vector<std::shared_ptr<const FlowDoc>> list{};
  bool isLoading = false;
  bool isAllAreas = false;  // the filter's area was empty
  bool isTrash = false;
  std::optional<bool> isOccurred{};

  bool operator==(const FlowListState&) const = default;
};

// The flow list: the flows the filter selects, reloaded on every published filter.
class FlowListCubit : public Cubit<FlowListState> {
 public:
  FlowListCubit(Store<FlowDoc>& flows, DocFilterCubit& filter);

  // A failed query is not caught: the state stays loading until the next load succeeds.
  Task<void> loadList(DocFilter filter);
  // loadList with the current filter.
  Task<void> reloadList();

 private:
  Store<FlowDoc>& flows_;
  DocFilterCubit& filter_;
  DocCache<FlowDoc> docs_;
  // Last, so that it ends first.
  Subscription filterSubscription_;
};

}  // namespace zorv
