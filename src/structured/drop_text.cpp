#include "structured/drop_text.h"

#include <cstddef>

#include "documents/delta_text.h"
#include "structured/index_list_tables.h"

namespace zorv {

namespace {

constexpr std::size_t kPreviewLines = 3;
constexpr std::size_t kPreviewLineChars = 400;

}  // namespace

std::string dropToText(const DropDoc& drop) {
  if (drop.type == DropType::list)
    return indexListToTextTable(drop.body);
  return deltaToText(drop.body);
}

std::string dropPreviewText(const DropDoc& drop) {
  if (drop.type == DropType::list)
    return leadingLines(indexListToTextTable(drop.body), kPreviewLines, kPreviewLineChars);
  return deltaToLeadingLines(drop.body, kPreviewLines, kPreviewLineChars);
}

}  // namespace zorv
