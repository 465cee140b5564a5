#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl export drop|flow ...
Command exportCommands();

}  // namespace zorv::cli
