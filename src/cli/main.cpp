#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/crypto_commands.h"
#include "cli/data_commands.h"
#include "cli/doc_commands.h"
#include "cli/id_commands.h"
#include "cli/keep_commands.h"
#include "cli/notes_commands.h"
#include "cli/render_commands.h"
#include "cli/storage_commands.h"
#include "cli/text_commands.h"
#include "runtime/errors.h"
#include "runtime/worker_threads.h"

int main(int argc, char** argv) {
  using namespace zorv::cli;
  // Declared first, so ended last: no worker thread outlives main.
  const zorv::JoinWorkersAtExit workers;
  const Command root{
      .name = "zorvctl",
      .summary = "Zorvapp's command line: scripting, backups and headless checks.",
      .children = {boxCommands(), cryptCommands(), dataCommands(), dbCommands(), docCommands(),
                   dropCommands(), flowCommands(), idCommands(), keepCommands(), keyCommands(),
                   renderCommands(), textCommands(), timeCommands()},
  };
  std::vector<std::string> args(argv + 1, argv + argc);
  Io io{std::cin, std::cout, std::cerr};
  try {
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
