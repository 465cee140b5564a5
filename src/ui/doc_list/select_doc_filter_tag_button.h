#pragma once

#include "documents/doc_enums.h"
#include "ui/doc_list/doc_filter_slot.h"

namespace zorv {

// The filter's tags: a tag icon with their number as a badge and their list as the tooltip. A tap
// chooses tags in the tags sheet; a long press clears them.
class SelectDocFilterTagButton : public DocFilterSlot {
 public:
  explicit SelectDocFilterTagButton(DocType type);
};

}  // namespace zorv
