#pragma once

#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "runtime/cubit.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

struct FlowSortState {
  std::vector<DropDoc> list;  // the drops of one flow, in flow order
  bool isLoading = false;

  bool operator==(const FlowSortState&) const = default;
};

// The drops of one flow for the sort screen.
class FlowSortCubit : public Cubit<FlowSortState> {
 public:
  explicit FlowSortCubit(Store<DropDoc>& drops);

  // A load that fails (an unreadable record or order key) is logged and keeps the old list.
  Task<void> load(std::string flowId);
  void clear();

 private:
  Store<DropDoc>& drops_;
};

}  // namespace zorv
