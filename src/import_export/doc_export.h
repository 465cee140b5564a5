#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/app_mime_types.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

inline constexpr const char* kWrongDropId = "Wrong drop id";
inline constexpr const char* kWrongFlowId = "Wrong flow id";
inline constexpr const char* kWrongFormat = "Wrong format";

// A rendered document: a base name that is safe as a file name, and the bytes to write (zipped
// into one entry when the kind says so).
struct DocumentFile {
  std::string baseName{};
  AppMimeTypes kind = AppMimeTypes::text;
  std::string payload{};

  std::string fileName() const;
};

// The document, or the fixed message that says why there is none (kWrongDropId, ...).
struct DocumentBuild {
  std::optional<DocumentFile> file{};
  std::string message{};
};

// Drops of a flow read so far, of all; called on the loop while the document is built off it.
// done == total once the drops are read and only the rendering is left.
using ExportProgress = std::function<void(std::size_t done, std::size_t total)>;

// The record is read on the loop, the document rendered and zipped on a worker thread.
Task<DocumentBuild> buildDropDocument(const Store<DropDoc>& drops, std::string id,
                                      AppMimeTypes kind);
// The flow's live drops are taken on the loop as stored texts, then read, ordered and rendered
// on a worker thread. A drop without a readable order key throws FormatError.
Task<DocumentBuild> buildFlowDocument(const Store<FlowDoc>& flows, const Store<DropDoc>& drops,
                                      std::string id, AppMimeTypes kind, bool showTitles,
                                      ExportProgress progress = {});

// Writes the file into the documents folder; its path, or none (logged) when the folder cannot
// be written. The path is always inside that folder.
Task<std::optional<std::filesystem::path>> saveDocumentFile(DocumentFile file);

// Saves a document where the user picks (a file chooser); the chosen path, or none when the
// user cancels or the file cannot be written.
using ExternalSave = std::function<Task<std::optional<std::string>>(DocumentFile file)>;

struct DocExportTarget {
  // Into the documents folder; else through saveExternal.
  bool internal = true;
  ExternalSave saveExternal{};
  ExportProgress progress{};
};

// Builds and saves: the saved file's path, a fixed message, or none when the save failed or was
// cancelled (also when the drops could not be read: logged).
Task<std::optional<std::string>> exportDropDocument(const Store<DropDoc>& drops, std::string id,
                                                    AppMimeTypes kind, DocExportTarget target);
Task<std::optional<std::string>> exportFlowDocument(const Store<FlowDoc>& flows,
                                                    const Store<DropDoc>& drops, std::string id,
                                                    AppMimeTypes kind, bool showTitles,
                                                    DocExportTarget target);

}  // namespace zorv
