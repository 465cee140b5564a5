#pragma once

#include <optional>
#include <string>

#include "documents/db_doc.h"
#include "documents/json.h"

namespace zorv {

// Sync bookkeeping of one document on one account, stored under joinId(diskId, document id).
struct SyncDoc : DBDoc {
  std::string diskId;    // the account's id
  std::string modified;  // the remote file's modification time after the last successful step

  // The document id, ":", the account id.
  static std::string joinId(const std::string& diskId, const std::string& docId);
  // A record of the given fields, created now.
  static SyncDoc newWith(std::string diskId, std::string id, std::string modified,
                         std::string updatedAt, std::optional<std::string> deletedAt = {});

  // "id", "diskId", "modified", "createdAt", "updatedAt", "deletedAt" (null when unset).
  Json toJson() const;
  // "diskId" must be text; other texts read as empty when missing. Wrong kinds throw TypeError.
  static SyncDoc fromJson(const Json& json);

  bool operator==(const SyncDoc&) const = default;
};

}  // namespace zorv
