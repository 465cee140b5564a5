#pragma once

#include "ui/doc_list/doc_filter_slot.h"

namespace zorv {

// Opens and closes the search of the lists (narrow windows, where the field has no room).
class DocFilterSearchButton : public DocFilterSlot {
 public:
  DocFilterSearchButton();
};

}  // namespace zorv
