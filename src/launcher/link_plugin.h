#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/plugin_channels.h"

namespace zorv {

// Whether the text is a link of the application's own scheme (the normal or the developer
// build's): it parses as a URI whose scheme is one of the two application identifiers.
bool isAppLink(std::string_view text);

// The arguments that are links, in their order; everything else is not a link.
std::vector<std::string> appLinks(const std::vector<std::string>& arguments);

// Hands each link to the library as one event of the incoming-links channel.
void sendIncomingLinks(PluginRegistry& plugins, const std::vector<std::string>& links);

}  // namespace zorv
