#pragma once

#include <string>

#include "documents/drop_doc.h"

namespace zorv {

// The plain text of a drop for previews, reading lists and counts: the text table of a list
// drop's index list, the Delta text of any other drop.
std::string dropToText(const DropDoc& drop);

// What a list tile shows of a drop: the first three lines of dropToText, each cut short
// enough to fill at most three wrapped lines of the widest tile.
std::string dropPreviewText(const DropDoc& drop);

}  // namespace zorv
