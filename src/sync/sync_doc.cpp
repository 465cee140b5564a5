/*
 * Builds sync records and converts them to and from JSON, leaving the fields shared with other
 * documents to DBDoc when reading.
 */
#include "sync/sync_doc.h"

#include "documents/json_fields.h"
#include "documents/timestamp.h"
#include "runtime/errors.h"

namespace zorv {

// The result has the reverse order of the parameters: account "7" and document "a" give "a:7".
std::string SyncDoc::joinId(const std::string& diskId, const std::string& docId) {
  return docId + ":" + diskId;
}

SyncDoc SyncDoc::newWith(std::string diskId, std::string id, std::string modified,
                         std::string updatedAt, std::optional<std::string> deletedAt) {
  SyncDoc doc;
  doc.id = std::move(id);
  // Only the creation time is taken from the clock; the update time is the caller's.
  doc.createdAt = now();
  doc.updatedAt = std::move(updatedAt);
  doc.deletedAt = std::move(deletedAt);
  doc.diskId = std::move(diskId);
  doc.modified = std::move(modified);
  return doc;
}

Json SyncDoc::toJson() const {
  return Json{{"id", id},
              {"diskId", diskId},
              {"modified", modified},
              {"createdAt", createdAt},
              {"updatedAt", updatedAt},
              {"deletedAt", nullableText(deletedAt)}};
}

SyncDoc SyncDoc::fromJson(const Json& json) {
  requireObject(json, "A sync record");
  const Json& diskId = member(json, "diskId");
  if (!diskId.is_string())
    throw TypeError(std::string("\"diskId\" must be text, not ") + diskId.type_name());
  SyncDoc doc;
  // Assigns the base part alone; the two fields SyncDoc adds are filled in after it.
  static_cast<DBDoc&>(doc) = DBDoc::fromJson(json);
  doc.diskId = diskId.get<std::string>();
  doc.modified = textOrEmpty(json, "modified");
  return doc;
}

}  // namespace zorv
