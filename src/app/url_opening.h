#pragma once

#include <string>
#include <string_view>

#include "app/plugin_channels.h"
#include "runtime/task.h"

namespace zorv {

// Only web and mail addresses are handed to the desktop: a link in a document or from a cloud
// disk must never start a local program or open a local file.
bool isOpenableUrl(std::string_view url);

// Asks the URL-opener plugin to open the address in the user's default application. False when
// the address is not openable, no plugin is registered or the desktop refused it.
Task<bool> openUrl(PluginRegistry& plugins, std::string url);

}  // namespace zorv
