#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl id ...
Command idCommands();
// zorvctl time ...
Command timeCommands();

}  // namespace zorv::cli
