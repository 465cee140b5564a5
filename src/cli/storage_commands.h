#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl db ...
Command dbCommands();
// zorvctl box ...
Command boxCommands();

}  // namespace zorv::cli
