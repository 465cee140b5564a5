#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/app_downloads_dir.h"
#include "import_export/app_mime_types.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// The stored texts of the live drops and flows of one area, in store order: a snapshot that
// stays valid while later writes happen.
struct ArchiveRecords {
  std::vector<std::shared_ptr<const std::string>> drops;
  std::vector<std::shared_ptr<const std::string>> flows;
};
ArchiveRecords selectArchiveRecords(const Store<DropDoc>& drops, const Store<FlowDoc>& flows,
                                    const std::string& area);

// The archive JSON {"drops":[...],"flows":[...]} of the records, each in its record's JSON form.
// With flow ids, only those flows and the drops in at least one of them.
std::string archiveJson(const ArchiveRecords& records, const std::set<std::string>& flowIds);

// stamp-area-selection: "all", or the number of chosen flows and "_flows". The area keeps only
// characters that are safe in a file name.
std::string archiveBaseName(const std::string& area, std::size_t flowCount);

// The bytes to write for a kind: zipped into one entry when the kind says so.
std::string filePayload(std::string bytes, const std::string& baseName, AppMimeTypes kind);

// Writes the bytes as they are under the name into the application folder; the full path, or
// none (logged) when the folder cannot be resolved or written.
std::optional<std::filesystem::path> saveFolderFile(const std::string& payload, AppDownloadsDir dir,
                                                    const std::string& fileName);
// Writes base name + "." + extension into the application folder, zipped when the kind says so.
std::optional<std::filesystem::path> saveCommonDirectoryFile(std::string bytes, AppDownloadsDir dir,
                                                             const std::string& baseName,
                                                             AppMimeTypes kind);

// An export of one area: the archive's proposed file name and its bytes (zipped or not).
struct ArchiveFile {
  std::string baseName;
  AppMimeTypes kind = AppMimeTypes::json;
  std::string bytes;

  std::string fileName() const;
};
// The records are taken on the loop; the JSON is built and zipped off it.
Task<ArchiveFile> buildArchiveFile(const Store<DropDoc>& drops, const Store<FlowDoc>& flows,
                                   std::string area, std::set<std::string> flowIds, bool zip);

}  // namespace zorv
