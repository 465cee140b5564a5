#pragma once

#include <string>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"

namespace zorv {

// A new, unsaved drop in the area: created and updated now, its id made from that moment. A list
// drop starts with check boxes shown and no entries, a text drop with the empty Delta.
DropDoc initNewDrop(std::string area, DropType type);

// A new, unsaved flow in the area with an empty title and no book fields.
FlowDoc initNewFlow(std::string area);

}  // namespace zorv
