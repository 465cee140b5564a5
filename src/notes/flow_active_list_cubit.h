#pragma once

#include <memory>
#include <vector>

#include "documents/flow_doc.h"
#include "notes/doc_filter.h"
#include "notes/flows_by_filter_cubit.h"
#include "runtime/task.h"

namespace zorv {

struct FlowActiveListState {
  std::vector<std::shared_ptr<const FlowDoc>> areaFlows{};   // of the filter's area
  std::vector<std::shared_ptr<const FlowDoc>> otherFlows{};  // of every other area

  bool operator==(const FlowActiveListState&) const = default;
};

// The flows a drop can be put into: every flow outside the trash, those of the filter's area
// apart, each part sorted by lower-cased title. Reloaded on every published filter.
class FlowActiveListCubit : public FlowsByFilterCubit<FlowActiveListState> {
 public:
  using FlowsByFilterCubit::FlowsByFilterCubit;

  Task<void> loadList(DocFilter filter) override;
};

}  // namespace zorv
