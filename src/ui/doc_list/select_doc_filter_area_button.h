#pragma once

#include "documents/doc_enums.h"
#include "ui/doc_list/doc_filter_slot.h"

namespace zorv {

// The filter's area ("~" for every area) with an icon for the date condition. A tap chooses the
// area in the area sheet; a long press steps the date condition.
class SelectDocFilterAreaButton : public DocFilterSlot {
 public:
  explicit SelectDocFilterAreaButton(DocType type);
};

}  // namespace zorv
