#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/task.h"
#include "storage/finder.h"
#include "storage/store.h"

namespace zorv {

// Membership and order of drops in flows live on each drop: `flows` maps a flow's id to an order
// key, a timestamp text; earlier keys come first.

// Orders drops by their key for the flow, compared in whole milliseconds; equal keys keep their
// order. An empty flow id leaves the order as it is. Throws FormatError when a drop has no
// readable key for the flow.
void sortByFlowOrder(std::vector<DropDoc>& drops, std::string_view flowId);

// The drops of a flow that are not in the trash.
Finder getFlowDropsDbFilter(const std::string& flowId);

// The drops of a flow in flow order; throws FormatError as sortByFlowOrder.
Task<std::vector<DropDoc>> loadFlowDrops(const Store<DropDoc>& drops, std::string flowId);

// The flows of the area that are not in the trash, by title.
Task<std::vector<FlowDoc>> getActiveAreaFlows(const Store<FlowDoc>& flows, std::string area);

// The drop's flows after one tap in the set-flows choice: a flow it is in is left (its key is
// forgotten); another is joined in front, keyed now, so the drop goes to the end of that flow.
// The other flows keep their keys.
DropFlows toggleFlowMembership(const DropFlows& flows, const std::string& flowId);

// Takes the drop out of the flow. The record is written back as read, so "updatedAt" and keys
// this version does not know stay as they are. False when the drop is not stored or not in the
// flow (nothing is written). Store failures throw.
Task<bool> removeDropFromFlow(Store<DropDoc>& drops, std::string dropId, std::string flowId);

// Moves drops[oldIndex] of a flow's list (in flow order) to newIndex, both counted in the list
// before the move, so a move down names the place after the drop's new one. Only the moved drop
// gets a new key: now at the end, an hour before the first key at the top, else the midpoint of
// its new neighbours' keys. The drop is re-read from the store so that changes made since the
// list was loaded are kept. False, with nothing written, for indexes outside the list, a move
// that changes nothing, unreadable neighbour keys or a drop no longer stored. Store failures
// throw.
Task<bool> moveDropInFlow(Store<DropDoc>& drops, std::string flowId,
                          const std::vector<DropDoc>& list, std::size_t oldIndex,
                          std::size_t newIndex);

}  // namespace zorv
