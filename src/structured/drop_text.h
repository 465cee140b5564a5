#pragma once

#include <string>

#include "documents/drop_doc.h"

namespace zorv {

// The plain text of a drop for previews, reading lists and counts: the text table of a list
// drop's index list, the Delta text of any other drop.
std::string dropToText(const DropDoc& drop);

}  // namespace zorv
