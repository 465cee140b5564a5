#pragma once

#include <optional>
#include <string>

#include "documents/json.h"

namespace zorv {

// Remembers that a document was deleted for good, so the deletion reaches the cloud disk.
struct DeletedDoc {
  std::string id;
  std::string deletedAt;
  std::optional<std::string> modified;  // set by the sync engine, never when recording

  // Exactly "id", "deletedAt" and "modified" (null when unset).
  Json toJson() const;
  // "id" and "deletedAt" are taken as text (a missing one reads "null"); "modified" must be
  // text or null, else TypeError.
  static DeletedDoc fromJson(const Json& json);

  bool operator==(const DeletedDoc&) const = default;
};

}  // namespace zorv
