#pragma once

#include <cstddef>

namespace zorv {

// The cores this thread may run on (its CPU affinity mask), at least 1. A process limited to
// four cores of eight gains nothing from eight busy threads.
std::size_t usableCores();

}  // namespace zorv
