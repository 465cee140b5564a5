#include "structured/drop_text.h"

#include "documents/delta_text.h"
#include "structured/index_list_tables.h"

namespace zorv {

std::string dropToText(const DropDoc& drop) {
  if (drop.type == DropType::list)
    return indexListToTextTable(drop.body);
  return deltaToText(drop.body);
}

}  // namespace zorv
