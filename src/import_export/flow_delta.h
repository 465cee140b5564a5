#pragma once

#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"

namespace zorv {

// One Delta of a flow's drops, given in flow order: each drop on a new paragraph, optionally
// under a second-level heading with its title followed by an empty paragraph. A list drop adds
// its index list as list lines (indexListToDelta).
std::vector<Json> flowToDelta(const std::vector<DropDoc>& drops, bool showTitles);

// The operations that put a drop's title in a flow: a second-level heading with the title, then
// an empty paragraph.
std::vector<Json> flowTitleOps(const DropDoc& drop);

// A drop's body as Delta operations: the body itself, or the list lines of a list drop.
std::vector<Json> dropBodyAsDelta(const DropDoc& drop);

}  // namespace zorv
