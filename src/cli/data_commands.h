#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl data ...: archives of an area, the application folders.
Command dataCommands();

}  // namespace zorv::cli
