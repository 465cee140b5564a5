/*
 * Turns one stored drop or flow into a document file and prints the path it was written to. Both
 * subcommands take the same route: the arguments are checked first, then the stores are opened,
 * the document is built in memory, and it goes either to the file named by --out or to the
 * documents folder. Failures leave as CliError, so a path is printed only after the save
 * succeeded.
 */
#include "cli/export_commands.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/doc_stores.h"
#include "documents/doc_enums.h"
#include "import_export/data_files.h"
#include "import_export/doc_export.h"

namespace zorv::cli {
namespace {

struct ExportOptions {
  std::string id;
  AppMimeTypes kind = AppMimeTypes::text;
  bool showTitles = true;
  std::string out;
};

// The zip choice matters for txt, md and html only: "md" with zip gives mdZip, while "epub" gives
// the same kind either way. An unknown name gives nullopt, so that the caller can add the usage
// text to the error.
std::optional<AppMimeTypes> formatKind(const std::string& format, bool zip) {
  if (format == "txt")
    return zip ? AppMimeTypes::textZip : AppMimeTypes::text;
  if (format == "md")
    return zip ? AppMimeTypes::mdZip : AppMimeTypes::md;
  if (format == "html")
    return zip ? AppMimeTypes::htmlZip : AppMimeTypes::html;
  // EPUB and DOCX are ZIP containers already.
  if (format == "epub")
    return AppMimeTypes::epub;
  if (format == "docx")
    return AppMimeTypes::docx;
  return std::nullopt;
}

// isFlow selects the usage text and decides whether --no-titles is accepted; for a drop that flag
// ends in the usage error.
ExportOptions parseOptions(Args args, bool isFlow) {
  const std::string usage = std::string("usage: zorvctl export ") + (isFlow ? "flow" : "drop") +
                            " ID --format txt|md|html|epub|docx [--zip]" +
                            (isFlow ? " [--no-titles]" : "") + " [--out FILE]";
  ExportOptions options;
  std::string format;
  bool zip = false;
  // The index moves past a value as soon as it is read, so in "ID --format md --zip" the word md
  // is not taken for a second id.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--zip") {
      zip = true;
    } else if (arg == "--no-titles" && isFlow) {
      options.showTitles = false;
    } else if ((arg == "--format" || arg == "--out") && i + 1 < args.size()) {
      (arg == "--format" ? format : options.out) = args[++i];
    } else if (options.id.empty() && !arg.starts_with("--")) {
      // One bare word is the id. A second one, an unknown option, or --format or --out in last
      // place without a value falls through to the usage error.
      options.id = arg;
    } else {
      throw CliError(kExitUsage, usage);
    }
  }
  if (options.id.empty() || format.empty())
    throw CliError(kExitUsage, usage);
  // Resolved after the loop because --zip may stand before or after --format.
  const auto kind = formatKind(format, zip);
  if (!kind)
    throw CliError(kExitUsage, "unknown format \"" + format + "\"; " + usage);
  options.kind = *kind;
  return options;
}

int exportDocument(Args args, Io& io, bool isFlow) {
  const ExportOptions options = parseOptions(args, isFlow);
  auto drops = openDocStore<DropDoc>(io, getStoreName(DocType::drop));
  // Stays null for a drop export and is dereferenced only in the flow branch below. A flow needs
  // both stores, since its content is in the drops.
  std::unique_ptr<Store<FlowDoc>> flows;
  if (isFlow)
    flows = openDocStore<FlowDoc>(io, getStoreName(DocType::flow));
  DocumentBuild build =
      isFlow
          ? blockOn(buildFlowDocument(*flows, *drops, options.id, options.kind, options.showTitles))
          : blockOn(buildDropDocument(*drops, options.id, options.kind));
  if (!build.file)
    throw CliError(kExitFailed, build.message);
  if (!options.out.empty()) {
    // The result is an error text, so a filled value means failure and an empty one success.
    if (const auto error = saveFile(options.out, build.file->payload))
      throw CliError(kExitFailed, "cannot write the document: " + *error);
    io.out << options.out << "\n";
    return kExitOk;
  }
  // The file is moved out of build here, so build.file must not be read afterwards. The path
  // printed is the one the save returns.
  const auto path = blockOn(saveDocumentFile(std::move(*build.file)));
  if (!path)
    throw CliError(kExitFailed, "app.error: the documents folder cannot be written");
  io.out << path->string() << "\n";
  return kExitOk;
}

}  // namespace

Command exportCommands() {
  return {
      .name = "export",
      .summary =
          "Documents of a drop or a flow: text, Markdown, HTML (optionally zipped), EPUB "
          "or DOCX.",
      .children =
          {
              {.name = "drop",
               .arguments = "ID --format txt|md|html|epub|docx [--zip] [--out FILE]",
               .summary = "Writes the drop as a document (into the documents folder unless "
                          "--out is given); prints its path.",
               .run = [](Args args, Io& io) { return exportDocument(args, io, false); }},
              {.name = "flow",
               .arguments = "ID --format txt|md|html|epub|docx [--zip] [--no-titles] [--out FILE]",
               .summary = "Writes the flow's drops, in flow order, as one document; prints its "
                          "path.",
               .run = [](Args args, Io& io) { return exportDocument(args, io, true); }},
          },
  };
}

}  // namespace zorv::cli
