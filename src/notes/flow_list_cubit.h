#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "documents/flow_doc.h"
#include "notes/doc_filter.h"
#include "notes/flows_by_filter_cubit.h"
#include "runtime/task.h"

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
class FlowListCubit : public FlowsByFilterCubit<FlowListState> {
 public:
  using FlowsByFilterCubit::FlowsByFilterCubit;

  // A failed query is not caught: the state stays loading until the next load succeeds.
  Task<void> loadList(DocFilter filter) override;
};

}  // namespace zorv
