#pragma once

#include <cstddef>

namespace zorv {

// Spare bytes behind a JSON text that the bulk reader (simdjson) may read past its end.
constexpr std::size_t kJsonPadding = 64;

}  // namespace zorv
