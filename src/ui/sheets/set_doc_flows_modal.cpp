/*
 * Joins the general flow picker to the drop being edited. The ids of the drop's flows become the
 * starting selection, and each selection reported back is turned into flows again and given to
 * DropEditCubit.
 */
#include "ui/sheets/set_doc_flows_modal.h"

#include <string>
#include <vector>

#include "documents/timestamp.h"
#include "notes/choice_rules.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/service_registry.h"
#include "ui/sheets/set_flows_modal.h"

namespace zorv {

SetDocFlowsModal::SetDocFlowsModal() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  std::vector<std::string> selected;
  // Only the ids are needed to set the switches; the keys are read again from the newest drop on
  // each change.
  for (const auto& [flowId, key] : services().get<DropEditCubit>().state().flows)
    selected.push_back(flowId);
  pack_start(*Gtk::make_managed<SetFlowsModal>(SetFlowsModal::Params{
                 .selected = std::move(selected),
                 .onChange =
                     [](const std::vector<std::string>& flowIds) {
                       DropEditCubit& edit = services().get<DropEditCubit>();
                       // Built on the newest drop, so flows kept from it keep their order keys.
                       edit.setFlows(flowsFromSelection(flowIds, edit.latest().flows, now()));
                     },
             }),
             Gtk::PACK_SHRINK);
}

}  // namespace zorv
