#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// What an import did: the documents written, the records skipped for not having the stored
// form, or the message key of why the file was not imported at all (stored data unchanged).
struct ArchiveImport {
  std::size_t drops = 0;
  std::size_t flows = 0;
  std::size_t skipped = 0;
  std::string errorKey{};
};

// Told after each batch of records: how many were handled of how many.
using ImportProgress = std::function<void(std::size_t done, std::size_t total)>;

// The import procedure on an archive's bytes: drops first, then flows, by the merge rule of
// DocImport. The text is read and the records parsed off the event loop, a batch at a time, so
// the loop stays responsive; the writes happen on it.
Task<ArchiveImport> importArchive(std::string bytes, bool zipped, Store<DropDoc>& drops,
                                  Store<FlowDoc>& flows, ImportProgress progress = {});

// A message key with its parameters.
struct DataMessage {
  std::string key;
  std::map<std::string, std::string> params{};
};

// "data.importedWith" when anything was written, else "data.nothingImported" (or the file's
// error key); plus "data.recordsSkipped" when records were skipped.
std::vector<DataMessage> importMessages(const ArchiveImport& result);

}  // namespace zorv
