#pragma once

#include "documents/flow_doc.h"
#include "notes/doc_cache.h"
#include "notes/doc_filter.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/cubit.h"
#include "runtime/spawn.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// A list of flows that loads again on every filter the filter cubit publishes.
template <typename S>
class FlowsByFilterCubit : public Cubit<S> {
 public:
  FlowsByFilterCubit(Store<FlowDoc>& flows, DocFilterCubit& filter)
      : Cubit<S>(S{}), flows_(flows), filter_(filter) {
    filterSubscription_ = filter_.listen([this](const DocFilter& next) { spawn(loadList(next)); });
  }

  virtual Task<void> loadList(DocFilter filter) = 0;
  // loadList with the current filter.
  Task<void> reloadList() {
    Task<void> loading = loadList(filter_.state());
    co_await loading;
  }

 protected:
  Store<FlowDoc>& flows_;
  DocCache<FlowDoc> docs_;

 private:
  DocFilterCubit& filter_;
  // Last, so that it ends first.
  Subscription filterSubscription_;
};

}  // namespace zorv
