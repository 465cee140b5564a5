#pragma once

#include <functional>
#include <string>

#include "documents/drop_doc.h"
#include "notes/change_with.h"
#include "runtime/task.h"

namespace zorv {

// One change of a stored drop, written straight to the store.
using DropChange = std::function<Task<void>(ChangeWith<DropDoc>&)>;

// Starts the change. A save of the same drop still waiting in the editor is written first, so
// it cannot overwrite the change a moment later.
void changeDrop(std::string id, DropChange change);

}  // namespace zorv
