#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl crypt ...
Command cryptCommands();
// zorvctl key ...
Command keyCommands();

}  // namespace zorv::cli
