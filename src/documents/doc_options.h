#pragma once

#include "documents/json.h"

namespace zorv {

// Per-document display options.
struct DocOptions {
  bool readonly = false;   // the editor opens the document read-only
  bool blur = false;       // the content is shown blurred in lists
  bool hideTitle = false;  // the title is not shown

  // Exactly the three keys.
  Json toJson() const;
  // Null counts as an empty object; a missing or null flag is false. Wrong kinds throw TypeError.
  static DocOptions fromJson(const Json& json);

  bool operator==(const DocOptions&) const = default;
};

}  // namespace zorv
