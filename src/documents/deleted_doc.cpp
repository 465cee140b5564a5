/*
 * Writes a deletion record as JSON and reads it back by the same three keys.
 */
#include "documents/deleted_doc.h"

#include "documents/json_fields.h"
#include "documents/text_helpers.h"

namespace zorv {

Json DeletedDoc::toJson() const {
  return Json{{"id", id}, {"deletedAt", deletedAt}, {"modified", nullableText(modified)}};
}

DeletedDoc DeletedDoc::fromJson(const Json& json) {
  // Comes before the member lookups and names the record kind.
  requireObject(json, "A deletion record");
  return {.id = jsonToText(member(json, "id")),
          .deletedAt = jsonToText(member(json, "deletedAt")),
          .modified = textOrNull(json, "modified")};
}

}  // namespace zorv
