#pragma once

#include <string>

namespace zorv {

// A random version-4 UUID in the lower-case 8-4-4-4-12 hexadecimal form, from a
// cryptographically secure source.
std::string uuidV4();

}  // namespace zorv
