#pragma once

#include <string>

#include "documents/json.h"

namespace zorv {

// Metadata of one remote file as the disk reports it.
struct ZorvdiskInfoItem {
  std::string id;        // the file's name: the document id
  std::string modified;  // the disk's modification time, in the disk's own form
  std::string sha256;    // the disk's checksum (Yandex: SHA-256, Google Drive: MD5)
  bool isFile = true;

  // For diagnostics: "id", "sha256", "isFile", "modified".
  Json toJson() const;

  bool operator==(const ZorvdiskInfoItem&) const = default;
};

}  // namespace zorv
