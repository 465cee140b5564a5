#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl render ...
Command renderCommands();

}  // namespace zorv::cli
