/*
 * Moves drops and flows between the document stores and archive files, and looks after the
 * application's download folders. Export and import check their input first, then open both
 * stores, and block until the asynchronous archive work is done. Results go to standard output as
 * a path or as JSON lines, so that scripts can read them. Failures become a CliError, often with a
 * message key as its text.
 */
#include "cli/data_commands.h"

#include <ostream>
#include <set>
#include <string>

#include "cli/doc_stores.h"
#include "documents/area_tags.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "import_export/archive_export.h"
#include "import_export/archive_import.h"
#include "import_export/archive_text.h"
#include "import_export/common_directory.h"
#include "import_export/data_files.h"
#include "import_export/remove_duplicate.h"

namespace zorv::cli {
namespace {

// An empty flowIds means no choice of flows, and an empty out means the exports folder.
struct ExportOptions {
  std::string area;
  std::set<std::string> flowIds;
  bool zip = false;
  std::string out;
};

ExportOptions parseExportOptions(Args args) {
  const std::string usage =
      "usage: zorvctl data export --area AREA [--flow ID]... [--zip] [--out FILE]";
  ExportOptions options;
  bool hasArea = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--zip") {
      options.zip = true;
      continue;
    }
    // Refuses an unknown argument as well as a known option at the very end with no value. The
    // "--area=AREA" form is not understood here and lands in this branch too.
    if ((arg != "--area" && arg != "--flow" && arg != "--out") || i + 1 == args.size())
      throw CliError(kExitUsage, usage);
    const std::string& value = args[++i];
    if (arg == "--area") {
      options.area = areaFromString(value);
      // An area that areaFromString maps to an empty string counts as missing. The last --area
      // decides, so a bad one after a good one still ends in the usage error.
      hasArea = !options.area.empty();
    } else if (arg == "--flow") {
      // Repeated --flow options add up, and the set drops duplicates: "--flow a --flow b --flow a"
      // gives two ids.
      options.flowIds.insert(value);
    } else {
      options.out = value;
    }
  }
  if (!hasArea)
    throw CliError(kExitUsage, usage);
  return options;
}

int exportArea(Args args, Io& io) {
  // Comes before the stores are opened, so a usage error does not touch them.
  const ExportOptions options = parseExportOptions(args);
  auto drops = openDocStore<DropDoc>(io, getStoreName(DocType::drop));
  auto flows = openDocStore<FlowDoc>(io, getStoreName(DocType::flow));
  ArchiveFile file =
      blockOn(buildArchiveFile(*drops, *flows, options.area, options.flowIds, options.zip));
  if (!options.out.empty()) {
    // Mind the opposite meanings: saveFile gives a value when it fails, whereas saveFolderFile
    // below gives a value, the path, when it succeeds.
    if (const auto error = saveFile(options.out, file.bytes))
      throw CliError(kExitFailed, "cannot write the archive: " + *error);
    io.out << options.out << "\n";
    return kExitOk;
  }
  const auto path = saveFolderFile(file.bytes, AppDownloadsDir::exports, file.fileName());
  if (!path)
    throw CliError(kExitFailed, "app.error: the exports folder cannot be written");
  io.out << path->string() << "\n";
  return kExitOk;
}

int importFile(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl data import FILE");
  // An unreadable file ends the command before a store is opened.
  auto bytes = readFile(args[0]);
  if (!bytes)
    throw CliError(kExitFailed, "data.importError");
  auto drops = openDocStore<DropDoc>(io, getStoreName(DocType::drop));
  auto flows = openDocStore<FlowDoc>(io, getStoreName(DocType::flow));
  // Whether to unzip is decided from the file's name, not from its bytes.
  const ArchiveImport result =
      blockOn(importArchive(std::move(*bytes), isZipPath(args[0]), *drops, *flows));
  if (!result.errorKey.empty())
    throw CliError(kExitFailed, result.errorKey);
  // Skipped records are a warning, not a failure: the exit code stays 0, and the note goes to the
  // error stream to keep standard output a single JSON line. With 3 drops, 1 flow and 2 skipped,
  // that line is {"drops":3,"flows":1}.
  if (result.skipped > 0)
    io.err << "data.recordsSkipped: " << result.skipped << "\n";
  io.out << Json{{"drops", result.drops}, {"flows", result.flows}}.dump() << "\n";
  return kExitOk;
}

int listFiles(Args args, Io& io) {
  const std::string usage = "zorvctl data files [exports|documents]";
  if (args.size() > 1 || (args.size() == 1 && args[0] != "exports" && args[0] != "documents"))
    throw CliError(kExitUsage, "usage: " + usage);
  // No argument means the exports folder, the same as "exports"; other words were refused above.
  const AppDownloadsDir dir = !args.empty() && args[0] == "documents" ? AppDownloadsDir::documents
                                                                      : AppDownloadsDir::exports;
  // An empty list prints nothing and still succeeds.
  for (const CommonFile& file : CommonDirectory(dir).filesList())
    io.out << Json{{"path", file.path().string()}, {"size", file.size()}}.dump() << "\n";
  return kExitOk;
}

int dedupe(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl data dedupe");
  io.out << Json{{"removed", removeDuplicate()}}.dump() << "\n";
  return kExitOk;
}

}  // namespace

// The arguments texts serve the help alone; the handlers do the real checks, so a new option must
// be added in both.
Command dataCommands() {
  return {
      .name = "data",
      .summary = "Archives of an area and the application's folders in the downloads folder.",
      .children =
          {
              {.name = "export",
               .arguments = "--area AREA [--flow ID]... [--zip] [--out FILE]",
               .summary = "Writes the live drops and flows of an area (or of the chosen flows) "
                          "to a JSON archive; prints its path.",
               .run = exportArea},
              {.name = "import",
               .arguments = "FILE",
               .summary = "Imports an archive (zipped when FILE ends in .zip) without "
                          "duplicates; prints {\"drops\":n,\"flows\":n}.",
               .run = importFile},
              {.name = "files",
               .arguments = "[exports|documents]",
               .summary = "Lists an application folder, one JSON line per file.",
               .run = listFiles},
              {.name = "dedupe",
               .summary = "Deletes archives of the exports folder whose content an earlier one "
                          "has.",
               .run = dedupe},
          },
  };
}

}  // namespace zorv::cli
