/*
 * Renders a drop's body as text, choosing by type between the index list form and the Delta form.
 * For a preview, dropPreviewText feeds DropPreview one operation at a time and stops at the first
 * false.
 */
#include "structured/drop_text.h"

#include <cstddef>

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
  DropPreview preview(drop.type);
  for (const Json& op : drop.body) {
    if (!preview.add(op))
      break;
  }
  return preview.text();
}

DropPreview::DropPreview(DropType type) : type_(type), lines_(kPreviewLines, kPreviewLineChars) {}

bool DropPreview::add(const Json& op) {
  if (type_ != DropType::list) {
    const std::string* inserted = deltaInsertedText(op);
    // An operation without inserted text adds nothing and lets the reader go on.
    return inserted == nullptr || lines_.add(*inserted);
  }
  // A list's first item is kept to shape the entries after it and adds no line itself.
  if (!settings_) {
    settings_ = op;
    return true;
  }
  return lines_.add(indexListTextEntry(*settings_, op));
}

}  // namespace zorv
