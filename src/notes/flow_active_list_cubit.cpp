/*
 * Loads the flows whose deletedAt is null, splits them by whether they share the filter's area,
 * sorts each part by title and emits both in a single state.
 */
#include "notes/flow_active_list_cubit.h"

#include <algorithm>
#include <string>
#include <utility>

#include "storage/finder.h"

namespace zorv {
namespace {

using Flows = std::vector<std::shared_ptr<const FlowDoc>>;

// Stable, so equal titles keep the query's order.
Flows sortByTitle(const Flows& flows) {
  // The lower-cased title is made once per flow, not again in each comparison.
  std::vector<std::pair<std::string, std::shared_ptr<const FlowDoc>>> keyed;
  keyed.reserve(flows.size());
  for (const auto& flow : flows)
    keyed.emplace_back(lowerCaseText(flow->title), flow);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Flows sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed)
    sorted.push_back(std::move(entry.second));
  return sorted;
}

}  // namespace

Task<void> FlowActiveListCubit::loadList(DocFilter filter) {
  const Finder active{.filter = Filter::equals("deletedAt", nullptr)};
  Flows areaFlows;
  Flows otherFlows;
  // Of the filter only the area is read, and it sorts flows into the two lists without leaving one
  // out.
  for (auto& flow : docs_.find(flows_.database(), flows_.name(), active))
    (flow->area == filter.area ? areaFlows : otherFlows).push_back(std::move(flow));
  emit(FlowActiveListState{.areaFlows = sortByTitle(areaFlows),
                           .otherFlows = sortByTitle(otherFlows)});
  co_return;
}

}  // namespace zorv
