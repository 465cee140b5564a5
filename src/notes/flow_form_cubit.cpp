/*
 * Binds to the first flow the editor opens, then forwards title and body edits only while the
 * editor still holds that flow. The id in the state is both the bound flag and the guard.
 */
#include "notes/flow_form_cubit.h"

#include <utility>

namespace zorv {

FlowFormCubit::FlowFormCubit(FlowEditCubit& editor, std::function<void(const FlowDoc&)> onTakeOver)
    : Cubit<FlowFormState>(FlowFormState{}), editor_(editor), onTakeOver_(std::move(onTakeOver)) {
  subscription_ = editor_.listenOpened([this](const FlowDoc& flow) { takeOver(flow); });
}

void FlowFormCubit::takeOver(const FlowDoc& flow) {
  // Later openings return here, so the inputs are filled once and the id stays fixed.
  if (!state().id.empty() || isClosed())
    return;
  emit(FlowFormState{.id = flow.id});
  if (onTakeOver_)
    onTakeOver_(flow);
}

bool FlowFormCubit::editsOpenFlow() const {
  return !isClosed() && !state().id.empty() && editor_.latest().id == state().id;
}

void FlowFormCubit::titleChanged(const std::string& title) {
  if (editsOpenFlow())
    editor_.setTitle(title);
}

void FlowFormCubit::bodyChanged(const Json& body) {
  if (editsOpenFlow())
    editor_.setBody(body);
}

void FlowFormCubit::close() {
  subscription_.cancel();
  Cubit<FlowFormState>::close();
}

}  // namespace zorv
