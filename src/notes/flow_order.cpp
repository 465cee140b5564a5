/*
 * Reads, sorts and rewrites the order keys that place drops in a flow. Loading selects drops by a
 * filter on the stored records, then sorts them by parsed key. A move derives one new key from the
 * caller's list and passes it to a writer that re-reads the drop, so a reorder writes a single
 * record. Removal edits the raw JSON instead of the typed document.
 */
#include "notes/flow_order.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "documents/date_helpers.h"
#include "documents/json.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"
#include "runtime/logger.h"

namespace zorv {
namespace {

std::optional<std::string> flowKey(const DropDoc& drop, std::string_view flowId) {
  const auto it = drop.flows.find(flowId);
  if (it == drop.flows.end())
    return std::nullopt;
  return it->second;
}

// Rounds down, where plain division rounds towards zero and would put -1 and 1 in the same
// millisecond: -1 gives -(1000 / 1000) = -1, and -1000 gives -(1999 / 1000) = -1.
std::int64_t floorMillis(std::int64_t micros) {
  return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

// A flow key of a stored record. The index holds it as "flows.<id>" unless its value is neither
// text nor a scalar; only then is the record parsed.
bool hasFlowKey(const RecordView& record, const std::string& flowId) {
  if (record.field("flows." + flowId) != nullptr)
    return true;
  // A text search spares records without the id the JSON parse. A hit proves nothing yet, as the
  // id may stand elsewhere in the record, so the parsed object decides.
  if (record.text().find(flowId) == std::string::npos)
    return false;
  const Json json = record.json();
  if (!json.is_object())
    return false;
  const auto flows = json.find("flows");
  return flows != json.end() && flows->is_object() && flows->contains(flowId);
}

Task<bool> writeFlowKey(Store<DropDoc>& drops, std::string dropId, std::string flowId,
                        std::string key) {
  std::optional<DropDoc> drop = co_await drops.get(dropId);
  if (!drop) {
    logWarning("flow order: drop " + dropId + " is no longer stored");
    co_return false;
  }
  DropFlows flows = drop->flows;
  flows.set(std::move(flowId), std::move(key));
  // A local, not a temporary in the awaited expression: g++ 12 mishandles those.
  DropDoc moved = drop->copyWith({.flows = std::move(flows)});
  co_await drops.put(std::move(dropId), std::move(moved));
  co_return true;
}

Finder activeAreaFlowsFinder(std::string area) {
  return Finder{
      .filter = Filter::allOf(
          {Filter::equals("area", std::move(area)), Filter::equals("deletedAt", nullptr)}),
      .sortOrders = {SortOrder{.path = "title"}},
  };
}

// Gives moveDropInFlow, a plain function and not a coroutine, a task to return on its early exits.
Task<bool> nothingMoved() {
  co_return false;
}

}  // namespace

void sortByFlowOrder(std::vector<DropDoc>& drops, std::string_view flowId) {
  if (flowId.empty())
    return;
  // Keys are parsed once each, not once per comparison.
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(drops.size());
  for (std::size_t i = 0; i < drops.size(); ++i) {
    const auto key = flowKey(drops[i], flowId);
    const auto micros = key ? parseTimestamp(*key) : std::nullopt;
    // Thrown before any drop is moved out, so the caller's list is still whole.
    if (!micros)
      throw FormatError("drop " + drops[i].id + " has no readable order key for the flow");
    order.emplace_back(floorMillis(*micros), i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DropDoc> sorted;
  sorted.reserve(drops.size());
  for (const auto& entry : order)
    sorted.push_back(std::move(drops[entry.second]));
  drops = std::move(sorted);
}

Finder getFlowDropsDbFilter(const std::string& flowId) {
  // The lambda holds its own copy of the id, so the finder may outlive the caller's string.
  return Finder{.filter = Filter::allOf({Filter::equals("deletedAt", nullptr),
                                         Filter([flowId](const RecordView& record) {
                                           return hasFlowKey(record, flowId);
                                         })})};
}

Task<std::vector<DropDoc>> loadFlowDrops(const Store<DropDoc>& drops, std::string flowId) {
  Finder finder = getFlowDropsDbFilter(flowId);
  std::vector<DropDoc> list = co_await drops.find(std::move(finder));
  sortByFlowOrder(list, flowId);
  co_return list;
}

Task<std::vector<FlowDoc>> getActiveAreaFlows(const Store<FlowDoc>& flows, std::string area) {
  // Built outside the coroutine: g++ 12 miscompiles initializer lists inside one.
  Finder finder = activeAreaFlowsFinder(std::move(area));
  co_return co_await flows.find(std::move(finder));
}

DropFlows toggleFlowMembership(const DropFlows& flows, const std::string& flowId) {
  DropFlows next;
  if (flows.contains(flowId)) {
    for (const auto& [id, key] : flows) {
      if (id != flowId)
        next.set(id, key);
    }
    return next;
  }
  // Set before the other entries are copied, which puts the new flow in front.
  next.set(flowId, now());
  for (const auto& [id, key] : flows)
    next.set(id, key);
  return next;
}

Task<bool> removeDropFromFlow(Store<DropDoc>& drops, std::string dropId, std::string flowId) {
  std::optional<Json> stored = co_await drops.getJson(dropId);
  if (!stored || !stored->is_object())
    co_return false;
  const auto flows = stored->find("flows");
  // The erase comes last, so it runs only on a real object; a count of 0 means the drop was not in
  // the flow.
  if (flows == stored->end() || !flows->is_object() || flows->erase(flowId) == 0)
    co_return false;
  co_await drops.putJson(dropId, std::move(*stored));
  co_return true;
}

Task<bool> moveDropInFlow(Store<DropDoc>& drops, std::string flowId,
                          const std::vector<DropDoc>& list, std::size_t oldIndex,
                          std::size_t newIndex) {
  // Everything is read from the list before returning, so the caller's list may change while
  // the write is under way.
  const std::size_t count = list.size();
  // newIndex may equal count, the place after the last drop, but oldIndex must name an existing
  // drop.
  if (oldIndex >= count || newIndex > count) {
    logWarning("flow order: a move outside the list is ignored");
    return nothingMoved();
  }
  // Both name the drop's present place: for oldIndex 2, 2 is before itself and 3 is before the
  // drop that already follows it.
  if (newIndex == oldIndex || newIndex == oldIndex + 1)
    return nothingMoved();
  std::optional<std::string> key;
  if (oldIndex < newIndex && newIndex == count) {
    key = now();
  } else if (newIndex < oldIndex && newIndex == 0) {
    const auto first = flowKey(list.front(), flowId);
    key = first ? calcDateBefore(*first) : std::nullopt;
  } else {
    // Here newIndex lies between 1 and count - 1, so both reads are in range, and neither
    // neighbour is the moved drop. In A, B, C, D, moving index 0 to 2 takes the midpoint of B and
    // C and gives B, A, C, D.
    const auto before = flowKey(list[newIndex - 1], flowId);
    const auto after = flowKey(list[newIndex], flowId);
    key = before && after ? dateAverage(*before, *after) : std::nullopt;
  }
  if (!key) {
    logWarning("flow order: a neighbour has no readable order key; the move is ignored");
    return nothingMoved();
  }
  // The id and key go into the coroutine by value, but the store only by reference, so it must
  // outlive the task.
  return writeFlowKey(drops, list[oldIndex].id, std::move(flowId), std::move(*key));
}

}  // namespace zorv
