/*
 * Converts the display flags to and from JSON.
 */
#include "documents/doc_options.h"

#include "documents/json_fields.h"

namespace zorv {

Json DocOptions::toJson() const {
  return Json{{"readonly", readonly}, {"blur", blur}, {"hideTitle", hideTitle}};
}

DocOptions DocOptions::fromJson(const Json& json) {
  // Null has to be handled before requireObject, which accepts only objects.
  if (json.is_null())
    return {};
  requireObject(json, "\"options\"");
  return {.readonly = boolOrFalse(json, "readonly"),
          .blur = boolOrFalse(json, "blur"),
          .hideTitle = boolOrFalse(json, "hideTitle")};
}

}  // namespace zorv
