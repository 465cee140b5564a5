#pragma once

#include <optional>
#include <string>

#include "documents/json.h"

namespace zorv {

// The whole content of one remote file: a document encrypted with the account's cipher, or a
// deletion record (empty data and updatedAt, deletedAt set).
struct ZorvDiskDoc {
  std::string id;
  std::string data;  // the Base64 message carrying the document's JSON text
  std::string type;  // "drop", "flow", ...: the type text of the document's folder
  std::string updatedAt;
  std::optional<std::string> deletedAt{};
  std::optional<std::string> key{};  // written only when set

  // A deletion record of the document, deleted now.
  static ZorvDiskDoc deleted(std::string id, std::string type);

  // "id", "data", "type", "updatedAt", "deletedAt" (null when unset), then "key" when set.
  Json toJson() const;
  // The file's content: toJson as compact UTF-8 JSON text.
  std::string toText() const;
  // "type" must be text; "id", "data", "updatedAt" read as empty when missing or null. Wrong
  // kinds, and a missing "type", throw TypeError.
  static ZorvDiskDoc fromJson(const Json& json);

  bool operator==(const ZorvDiskDoc&) const = default;
};

}  // namespace zorv
