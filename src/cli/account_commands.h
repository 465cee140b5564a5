#pragma once

#include "cli/command.h"

namespace zorv::cli {

// zorvctl account ...: linked cloud accounts, the current one, and their secret keys.
Command accountCommands();

}  // namespace zorv::cli
