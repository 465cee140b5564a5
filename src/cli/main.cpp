/*
 * Builds the command tree of zorvctl and runs the command that the arguments name. Errors thrown
 * on the way end here: a CliError prints its own text and sets the exit code, while another
 * standard exception is printed after "error: " and gives kExitFailed.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/account_commands.h"
#include "cli/command.h"
#include "cli/crypto_commands.h"
#include "cli/data_commands.h"
#include "cli/doc_commands.h"
#include "cli/export_commands.h"
#include "cli/id_commands.h"
#include "cli/keep_commands.h"
#include "cli/notes_commands.h"
#include "cli/render_commands.h"
#include "cli/storage_commands.h"
#include "cli/sync_commands.h"
#include "cli/text_commands.h"
#include "cli/trash_commands.h"
#include "runtime/errors.h"
#include "runtime/worker_threads.h"

namespace {

// Both parameters are taken by value, so the children can be moved instead of copied. The added
// ones come after the command's own.
zorv::cli::Command withMore(zorv::cli::Command command, std::vector<zorv::cli::Command> more) {
  for (auto& child : more)
    command.children.push_back(std::move(child));
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zorv::cli;
  // Declared first, so ended last: no worker thread outlives main.
  const zorv::JoinWorkersAtExit workers;
  const Command root{
      .name = "zorvctl",
      .summary = "Zorvapp's command line: scripting, backups and headless checks.",
      .children = {accountCommands(), boxCommands(), cryptCommands(), dataCommands(), dbCommands(),
                   docCommands(), exportCommands(), withMore(dropCommands(), dropTrashCommands()),
                   withMore(flowCommands(), flowTrashCommands()), idCommands(), keepCommands(),
                   keyCommands(), renderCommands(), syncCommands(), textCommands(), timeCommands()},
  };
  // Leaves out the program name, so argc 1 gives an empty vector.
  std::vector<std::string> args(argv + 1, argv + argc);
  Io io{std::cin, std::cout, std::cerr};
  try {
    // Must come before dispatch, because the commands read these options from io, for example the
    // data directory and the secret store choice.
    io.options = extractGlobalOptions(args);
    return dispatch(root, args, io);
  } catch (const CliError& e) {
    std::cerr << e.what() << "\n";
    return e.exitCode();
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return kExitFailed;
  }
}
