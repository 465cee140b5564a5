#pragma once

#include "ui/doc_list/doc_filter_slot.h"

namespace zorv {

// The lists' sort: the direction as the icon, the field as its badge. A tap chooses the sort in
// the sort sheet; a long press turns the direction round.
class SortDocFilterButton : public DocFilterSlot {
 public:
  SortDocFilterButton();
};

}  // namespace zorv
