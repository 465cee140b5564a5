/*
 * Ties one screen to the first drop the editor opens: takeOver() records its id and fills the
 * controls, and each later change passes only while the editor still holds that id. The
 * subscription stays active after the take-over, so the recorded id is what makes later openings
 * do nothing.
 */
#include "notes/drop_form_logic.h"

#include <utility>

#include "documents/doc_enums.h"

namespace zorv {

DropFormCubit::DropFormCubit(DropEditCubit& editor, DropFormControls controls)
    : Cubit<DropFormState>(DropFormState{}), editor_(editor), controls_(std::move(controls)) {
  subscription_ = editor_.listenOpened([this](const DropDoc& drop) { takeOver(drop); });
}

void DropFormCubit::takeOver(const DropDoc& drop) {
  if (!state().id.empty() || isClosed())
    return;
  emit(DropFormState{.id = drop.id});
  isList_ = drop.type == DropType::list;
  if (isList_) {
    listItems_ = drop.body;
    if (controls_.setTitle)
      controls_.setTitle(drop.title);
    return;
  }
  // Both controls are optional; an unset one is skipped, since calling an empty std::function
  // throws.
  if (controls_.setTitle)
    controls_.setTitle(drop.title);
  if (controls_.setBody)
    controls_.setBody(drop.body);
}

bool DropFormCubit::editsOpenDrop() const {
  return !isClosed() && !state().id.empty() && editor_.latest().id == state().id;
}

void DropFormCubit::titleChanged(const std::string& title) {
  if (editsOpenDrop())
    editor_.setTitle(title);
}

void DropFormCubit::bodyChanged(const Json& delta) {
  if (!isList_ && editsOpenDrop())
    editor_.setBody(delta);
}

void DropFormCubit::updateListItems(const std::vector<Json>& items) {
  if (!isList_ || !editsOpenDrop())
    return;
  listItems_ = items;
  editor_.setBody(Json(listItems_));
}

void DropFormCubit::close() {
  // Cancelled first, so no opening reaches a form that is closing.
  subscription_.cancel();
  Cubit<DropFormState>::close();
}

}  // namespace zorv
