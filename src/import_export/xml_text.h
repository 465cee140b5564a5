#pragma once

#include <string>
#include <string_view>

namespace zorv {

// Text that XML 1.0 can hold: control characters other than tab, line feed and carriage return,
// U+FFFE and U+FFFF are removed, ill-formed UTF-8 becomes U+FFFD. A character reference would not
// help: XML forbids referring to these characters too.
std::string xmlText(std::string_view text);

}  // namespace zorv
