#pragma once

#include "app/plugin_channels.h"

namespace zorv {

// Answers the URL-opener channel: "open" {url} -> true when the desktop opened the address.
void registerUrlOpenerPlugin(PluginRegistry& plugins);

}  // namespace zorv
