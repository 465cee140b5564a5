/*
 * Builds the text command group, whose commands take no arguments, read standard input and write
 * one result followed by a line feed. transform turns a plain string function into a command, so
 * another conversion needs only such a function and an entry in textCommands. count has its own
 * handler because it reports several values, as one JSON object.
 */
#include "cli/text_commands.h"

#include <functional>
#include <ostream>
#include <string>

#include "documents/area_tags.h"
#include "documents/json.h"
#include "documents/text_helpers.h"

namespace zorv::cli {
namespace {

Command transform(std::string name, std::string summary,
                  std::function<std::string(std::string_view)> fn) {
  // Built before name is moved from, then copied into the handler, which runs long after this
  // function has returned.
  const std::string usage = "zorvctl text " + name;
  return Command{.name = std::move(name),
                 .summary = std::move(summary),
                 .run = [usage, fn = std::move(fn)](Args args, Io& io) {
                   // Checked before reading, so a stray argument is reported without waiting for
                   // input.
                   expectArgumentCount(args, 0, usage);
                   io.out << fn(readUtf8Input(io)) << "\n";
                   return kExitOk;
                 }};
}

int count(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl text count");
  const WordsAndCharacters counts = countWordsAndCharacters(readUtf8Input(io));
  const Json json = {{"characters", counts.characters},
                     {"charactersText", counts.charactersText},
                     {"words", counts.words},
                     {"wordsText", counts.wordsText}};
  io.out << json.dump() << "\n";
  return kExitOk;
}

}  // namespace

Command textCommands() {
  return Command{.name = "text",
                 .summary = "Text normalisation and counting; each reads standard input.",
                 .children = {
                     transform("area", "The area name of the text.", areaFromString),
                     transform("tag", "The tag of the text.", tagFromString),
                     transform("simplify", "The text as compared in searches.", simplifyString),
                     Command{.name = "count",
                             .summary = "Characters and words of the text, as a JSON object.",
                             .run = count},
                 }};
}

}  // namespace zorv::cli
