#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The names of a link's query parameters, in the order given; none for a text that is not a
// link. Values are never kept: authorization links carry tokens.
std::vector<std::string> linkParameterNames(std::string_view link);

// Receives every link of the application's scheme that reaches the running application. Until
// accounts can be linked it only notes that a link arrived, naming its parameters.
void uriLinkListener(std::string_view link);

}  // namespace zorv
