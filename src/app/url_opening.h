#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/plugin_channels.h"
#include "runtime/task.h"

namespace zorv {

// Only web and mail addresses are handed to the desktop: a link in a document or from a cloud
// disk must never start a local program or open a local file.
bool isOpenableUrl(std::string_view url);

// The link a user typed into a link field: "" for nothing (no link), the text itself when it is
// openable, a bare domain ("example.org/page") as https; none for anything else.
std::optional<std::string> linkFromInput(std::string_view text);

// Asks the URL-opener plugin to open the address in the user's default application. False when
// the address is not openable, no plugin is registered or the desktop refused it.
Task<bool> openUrl(PluginRegistry& plugins, std::string url);

}  // namespace zorv
