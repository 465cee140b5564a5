#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl sync ...
Command syncCommands();

}  // namespace zorv::cli
