#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl text ...
Command textCommands();

}  // namespace zorv::cli
