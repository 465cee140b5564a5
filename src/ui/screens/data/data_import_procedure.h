#pragma once

#include <optional>
#include <string>

#include "import_export/archive_import.h"
#include "runtime/task.h"

namespace zorv {

// The import of an archive from the downloads sheet or a chosen file: the bytes, or none when
// the file could not be read (which ends without a message), imported after the short pause of
// the interface into the registered stores. Gives the message to show, if any.
Task<std::optional<std::string>> runArchiveImport(std::optional<std::string> bytes, bool zipped,
                                                  ImportProgress progress);

// The texts of import messages, joined into one line for the message bar.
std::string messageText(const std::vector<DataMessage>& messages);

}  // namespace zorv
