/*
 * Converts the envelope stored as a remote file to and from JSON, and makes the envelope that
 * marks a deletion.
 */
#include "sync/zorv_disk_doc.h"

#include "documents/json_fields.h"
#include "documents/text_helpers.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"

namespace zorv {

ZorvDiskDoc ZorvDiskDoc::deleted(std::string id, std::string type) {
  return {.id = std::move(id),
          .data = "",
          .type = std::move(type),
          .updatedAt = "",
          .deletedAt = now(),
          .key = std::nullopt};
}

Json ZorvDiskDoc::toJson() const {
  Json json{{"id", id},
            {"data", data},
            {"type", type},
            {"updatedAt", updatedAt},
            {"deletedAt", nullableText(deletedAt)}};
  // Unlike deletedAt, which is written as null, an unset key is left out; fromJson reads both
  // forms back as unset.
  if (key)
    json["key"] = *key;
  return json;
}

std::string ZorvDiskDoc::toText() const {
  return jsonToText(toJson());
}

ZorvDiskDoc ZorvDiskDoc::fromJson(const Json& json) {
  requireObject(json, "A remote envelope");
  // Read as optional so that a missing or null type can be told from an empty text, which is
  // accepted.
  const std::optional<std::string> type = textOrNull(json, "type");
  if (!type)
    throw TypeError("\"type\" of a remote envelope must be text");
  return {.id = textOrEmpty(json, "id"),
          .data = textOrEmpty(json, "data"),
          .type = *type,
          .updatedAt = textOrEmpty(json, "updatedAt"),
          .deletedAt = textOrNull(json, "deletedAt"),
          .key = textOrNull(json, "key")};
}

}  // namespace zorv
