/*
 * Imports Google Keep notes from a single JSON file or a whole Takeout archive into the drop store
 * and prints how many drops came in. The file name picks the importer, and the file is read before
 * the store is opened, so a wrong name or an unreadable file ends the command without touching the
 * database.
 */
#include "cli/keep_commands.h"

#include <ostream>
#include <string>

#include "cli/doc_stores.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "import_export/archive_text.h"
#include "import_export/data_files.h"
#include "import_export/keep_import.h"

namespace zorv::cli {
namespace {

int importKeep(Args args, Io& io) {
  const std::string usage = "zorvctl keep import FILE (a note .json or a Takeout .zip)";
  expectArgumentCount(args, 1, usage);
  const bool zipped = isZipPath(args[0]);
  // The comparison is case-sensitive, so "note.JSON" does not pass as a JSON file.
  if (!zipped && !args[0].ends_with(".json"))
    throw CliError(kExitUsage, "usage: " + usage);
  auto bytes = readFile(args[0]);
  if (!bytes)
    throw CliError(kExitFailed, "data.importError");
  auto drops = openDocStore<DropDoc>(io, getStoreName(DocType::drop));
  // One importer is started, and it takes over the bytes by move; they must not be used after
  // this. The store has to stay open until blockOn has finished the import.
  auto importing = zipped ? importKeepTakeout(std::move(*bytes), *drops)
                          : importKeepFile(std::move(*bytes), *drops);
  const KeepImport result = blockOn(std::move(importing));
  if (!result.errorKey.empty())
    throw CliError(kExitFailed, result.errorKey);
  io.out << Json{{"drops", result.count}}.dump() << "\n";
  return kExitOk;
}

}  // namespace

Command keepCommands() {
  return {
      .name = "keep",
      .summary = "Google Keep exports.",
      .children = {{.name = "import",
                    .arguments = "FILE",
                    .summary = "Imports a Keep note file (.json) or a whole Takeout archive "
                               "(.zip) into the area \"keep\"; prints {\"drops\":n}.",
                    .run = importKeep}},
  };
}

}  // namespace zorv::cli
