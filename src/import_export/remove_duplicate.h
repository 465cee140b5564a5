#pragma once

#include <cstddef>

namespace zorv {

// Deletes the archives of the exports folder whose JSON content an earlier listed one already
// has (a ".zip" compared by its entry named after it, any other file by its bytes); files that
// cannot be read are left alone. Gives the number deleted.
std::size_t removeDuplicate();

}  // namespace zorv
