#pragma once

#include <functional>
#include <string>

#include "documents/flow_doc.h"
#include "notes/change_with.h"
#include "runtime/task.h"

namespace zorv {

// One change of a stored flow, written straight to the store.
using FlowChange = std::function<Task<void>(ChangeWith<FlowDoc>&)>;

// Starts the change. A save of the same flow still waiting in the editor is written first, so
// it cannot overwrite the change a moment later.
void changeFlow(std::string id, FlowChange change);

}  // namespace zorv
