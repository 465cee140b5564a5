#pragma once

#include <optional>
#include <string>

#include "documents/delta_text.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/json.h"

namespace zorv {

// The plain text of a drop for previews, reading lists and counts: the text table of a list
// drop's index list, the Delta text of any other drop.
std::string dropToText(const DropDoc& drop);

// What a list tile shows of a drop: the first three lines of dropToText, each cut short
// enough to fill at most three wrapped lines of the widest tile.
std::string dropPreviewText(const DropDoc& drop);

// dropPreviewText made from the body one operation at a time, so that a reader of a long body
// stops once the preview is complete.
class DropPreview {
 public:
  explicit DropPreview(DropType type);

  // The next operation of the body; false once later ones cannot change the preview.
  bool add(const Json& op);
  std::string text() const { return lines_.text(); }

 private:
  DropType type_;
  std::optional<Json> settings_{};  // a list's first item
  LeadingLines lines_;
};

}  // namespace zorv
