/*
 * Prints new or derived document identifiers and canonical timestamp texts. No store or secret is
 * opened: the values come from the clock or from the one text argument. A text that cannot be read
 * as a timestamp ends as bad usage and prints nothing to the normal output.
 */
#include "cli/id_commands.h"

#include <ostream>

#include "documents/timestamp.h"
#include "documents/zorv_id.h"
#include "runtime/clock.h"

namespace zorv::cli {
namespace {

int newId(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl id new");
  io.out << ZorvId::customId(currentClock().nowMicros()) << "\n";
  return kExitOk;
}

// Needs no clock reading of its own, unlike newId: the moment comes from the argument.
int idAt(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl id at TEXT");
  const auto id = Zuid::fromString(args[0]);
  if (!id)
    throw CliError(kExitUsage, "not a timestamp: '" + args[0] + "'");
  io.out << *id << "\n";
  return kExitOk;
}

// The text is parsed to a count of microseconds and that count is formatted again, so different
// spellings that parse to the same moment print alike.
int parseTime(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl time parse TEXT");
  const auto micros = parseTimestamp(args[0]);
  if (!micros)
    throw CliError(kExitUsage, "not a timestamp: '" + args[0] + "'");
  io.out << formatTimestamp(*micros) << "\n";
  return kExitOk;
}

}  // namespace

Command idCommands() {
  return Command{
      .name = "id",
      .summary = "Document identifiers.",
      .children = {
          Command{
              .name = "new", .summary = "A new identifier of the current moment.", .run = newId},
          Command{.name = "at",
                  .arguments = "TEXT",
                  .summary = "The identifier of the moment a timestamp text names.",
                  .run = idAt},
      }};
}

Command timeCommands() {
  return Command{.name = "time",
                 .summary = "Timestamp texts.",
                 .children = {Command{.name = "parse",
                                      .arguments = "TEXT",
                                      .summary = "The canonical timestamp text of a moment.",
                                      .run = parseTime}}};
}

}  // namespace zorv::cli
