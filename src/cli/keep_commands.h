#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl keep ...: Google Keep exports.
Command keepCommands();

}  // namespace zorv::cli
