#pragma once

#include <string>

namespace zorv {

// Opens a web or mail address in the user's default application. Anything that is not an
// openable address (a local file, another program's scheme) is refused without asking the
// desktop. False when refused or the desktop could not open it.
bool openUrlInDefaultApp(const std::string& url);

}  // namespace zorv
