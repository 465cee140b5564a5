/*
 * Keeps the lazily built flow rows in step with FlowListCubit. showState() runs once for the state
 * at hand and then for each change the cubit reports; it compares the new state with the stored
 * one and hands over new row keys only when the flows or the display flags differ.
 */
#include "ui/screens/flow/flow_list_body.h"

#include "app/translations.h"
#include "runtime/service_registry.h"
#include "ui/screens/flow/flow_item_trashed.h"
#include "ui/screens/flow/flow_list_item.h"

namespace zorv {

FlowListBody::FlowListBody() {
  auto& cubit = services().get<FlowListCubit>();
  showState(cubit.state());
  listState_ = cubit.listen([this](const FlowListState& state) { showState(state); });
}

void FlowListBody::showState(const FlowListState& state) {
  const bool sameKind = state.isTrash == state_.isTrash && state.isAllAreas == state_.isAllAreas &&
                        state.isOccurred == state_.isOccurred;
  const bool sameRows = sameKind && state.list == state_.list;
  state_ = state;
  setEmptyText(tr(state_.isTrash ? "doc.trash.empty" : "doc.list.noRecords"));
  setLoading(state_.isLoading);
  // The empty text and the loading mark are set by now, so a state that differs only in isLoading
  // leaves the rows alone.
  if (sameRows)
    return;
  if (!sameKind)
    setRows({}, nullptr);  // rows show the flags, so none of the built ones fits
  std::vector<std::string> keys;
  keys.reserve(state_.list.size());
  // The key includes updatedAt, so an edited flow gets a new key while untouched flows keep
  // theirs.
  for (const auto& flow : state_.list)
    keys.push_back(flow->id + '\n' + flow->updatedAt);
  // The builder reads state_ by index, so state_ must already hold the list that the keys were
  // made from.
  setRows(std::move(keys), [this](std::size_t index) -> Gtk::Widget* {
    const auto& flow = state_.list[index];
    if (state_.isTrash)
      return Gtk::make_managed<FlowItemTrashed>(flow);
    return Gtk::make_managed<FlowListItem>(flow, state_.isOccurred, state_.isAllAreas);
  });
}

}  // namespace zorv
