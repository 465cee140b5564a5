#pragma once

#include <memory>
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

struct FlowActiveListState {
  std::vector<std::shared_ptr<const FlowDoc>> areaFlows{};   // of the filter's area
  std::vector<std::shared_ptr<const FlowDoc>> otherFlows{};  // of every other area

  bool operator==(const FlowActiveListState&) const = default;
};

// The flows a drop can be put into: every flow outside the trash, those of the filter's area
// apart, each part sorted by lower-cased title. Reloaded on every published filter.
class FlowActiveListCubit : public Cubit<FlowActiveListState> {
 public:
  FlowActiveListCubit(Store<FlowDoc>& flows, DocFilterCubit& filter);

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
