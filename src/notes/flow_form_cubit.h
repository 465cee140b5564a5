#pragma once

#include <functional>
#include <string>

#include "documents/flow_doc.h"
#include "documents/json.h"
#include "notes/flow_edit_cubit.h"
#include "runtime/cubit.h"
#include "runtime/subscription.h"

namespace zorv {

struct FlowFormState {
  std::string id;  // the flow the form took over; "" until then

  bool operator==(const FlowFormState&) const = default;
};

// The form of one flow edit screen, without widgets: it takes over the first flow that
// FlowEditCubit opens after the form was made (so make the form before starting the load) and
// routes the title and book-settings changes to FlowEditCubit. Changes before the take-over, or
// after the editor moved on to another flow, are dropped, so a stale screen never edits the
// wrong flow.
class FlowFormCubit : public Cubit<FlowFormState> {
 public:
  // `onTakeOver` fills the screen's inputs from the flow taken over.
  FlowFormCubit(FlowEditCubit& editor, std::function<void(const FlowDoc&)> onTakeOver);

  void titleChanged(const std::string& title);
  // The book settings as their stored texts.
  void bodyChanged(const Json& body);

  // Leaves FlowEditCubit alone: a pending delayed save still runs.
  void close() override;

 private:
  void takeOver(const FlowDoc& flow);
  bool editsOpenFlow() const;

  FlowEditCubit& editor_;
  std::function<void(const FlowDoc&)> onTakeOver_;
  Subscription subscription_;
};

}  // namespace zorv
