#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl doc ...
Command docCommands();

}  // namespace zorv::cli
