#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl drops ...
Command dropCommands();
// zorvctl flows ...
Command flowCommands();

}  // namespace zorv::cli
