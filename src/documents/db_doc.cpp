/*
 * Reads the four fields common to stored records; only the deletion time can be none.
 */
#include "documents/db_doc.h"

#include "documents/json_fields.h"

namespace zorv {

DBDoc DBDoc::fromJson(const Json& json) {
  return {.id = textOrEmpty(json, "id"),
          .createdAt = textOrEmpty(json, "createdAt"),
          .updatedAt = textOrEmpty(json, "updatedAt"),
          .deletedAt = textOrNull(json, "deletedAt")};
}

}  // namespace zorv
