#pragma once

#include <cstddef>
#include <string>

#include "documents/drop_doc.h"
#include "import_export/archive_import.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// What a Keep import did: the notes written as drops of the "keep" area, or the message key of
// why the file was not imported at all (stored data unchanged). A note that does not convert
// is skipped and only lowers the count.
struct KeepImport {
  std::size_t count = 0;
  std::string errorKey{};
};

// A note file of a Takeout export: one note object, or an array of them.
Task<KeepImport> importKeepFile(std::string bytes, Store<DropDoc>& drops,
                                ImportProgress progress = {});

// A Takeout ZIP: the ".json" files under "Takeout/Keep/" or "Takeout/Google Keep/", in archive
// order; other services' folders, the HTML pages and the attachments are ignored.
Task<KeepImport> importKeepTakeout(std::string bytes, Store<DropDoc>& drops,
                                   ImportProgress progress = {});

// "data.importedGoogleKeep" with the count, "data.nothingImported", or the error key.
DataMessage keepImportMessage(const KeepImport& result);

}  // namespace zorv
