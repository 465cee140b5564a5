#pragma once

#include <string>

#include "documents/drop_doc.h"

namespace zorv {

// The HTML the drop view shows: a list drop as its title (escaped, in "<h2>") and its index-list
// table, a text drop as its title as a second-level heading followed by its body, through
// deltaToHtml. hideTitle leaves the title out.
std::string readViewHtml(const DropDoc& drop, bool hideTitle);

}  // namespace zorv
