#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl drops|flows trash|restore|delete ID
std::vector<Command> dropTrashCommands();
std::vector<Command> flowTrashCommands();

}  // namespace zorv::cli
