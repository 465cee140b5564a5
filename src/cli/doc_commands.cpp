/*
 * Checks how a document record is read by passing it through its type: JSON text from standard
 * input becomes a record, and the record is written back as JSON. One template does this for
 * drops, flows and deletion records, and the command tree picks the type by the last word. No
 * document store is opened.
 */
#include "cli/doc_commands.h"

#include <ostream>

#include "documents/deleted_doc.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json_text.h"
#include "runtime/errors.h"

namespace zorv::cli {
namespace {

// Reads one record of type R from standard input and prints its stored form on one line.
template <typename R>
int readRecord(Args args, Io& io, const char* usage) {
  expectArgumentCount(args, 0, usage);
  const std::string text = readUtf8Input(io);
  try {
    const Json json = parseJsonText(text);
    // Other JSON values are stopped before fromJson sees them. The throw is caught below, so [1]
    // ends as a type error with exit code 2.
    if (!json.is_object())
      throw TypeError("expected a JSON object, got " + std::string(json.type_name()));
    // Prints what the record gives back, not the input text, so the two may differ.
    io.out << R::fromJson(json).toJson().dump() << "\n";
  } catch (const FormatError& e) {
    throw CliError(kExitUsage, e.what());
  } catch (const TypeError& e) {
    throw CliError(kExitUsage, std::string("type error: ") + e.what());
  }
  return kExitOk;
}

}  // namespace

// Three levels deep: "doc read" without a type prints its help and exits with 2.
Command docCommands() {
  return Command{
      .name = "doc",
      .summary = "Document records.",
      .children = {Command{
          .name = "read",
          .summary = "Read a record from standard input and print its stored JSON form.",
          .children =
              {
                  Command{.name = "drop",
                          .summary = "Read a drop.",
                          .run =
                              [](Args args, Io& io) {
                                // The lambda adds the usage text, since run passes just the
                                // arguments and Io.
                                return readRecord<DropDoc>(args, io, "zorvctl doc read drop");
                              }},
                  Command{.name = "flow",
                          .summary = "Read a flow.",
                          .run =
                              [](Args args, Io& io) {
                                return readRecord<FlowDoc>(args, io, "zorvctl doc read flow");
                              }},
                  Command{.name = "deleted",
                          .summary = "Read a deletion record.",
                          .run =
                              [](Args args, Io& io) {
                                return readRecord<DeletedDoc>(args, io, "zorvctl doc read deleted");
                              }},
              },
      }},
  };
}

}  // namespace zorv::cli
