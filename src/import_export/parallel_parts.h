#pragma once

#include <algorithm>
#include <cstddef>

#include "runtime/run_in_parts.h"
#include "storage/usable_cores.h"

namespace zorv {

// Runs `f(first, end)` over consecutive parts of [0, count) on the usable cores and waits for
// all; the first exception is rethrown. For pure work on independent items (parsing records of
// an archive): the parts share nothing but what `f` writes at its own indexes.
template <typename F>
void forEachPart(std::size_t count, F f) {
  constexpr std::size_t kItemsPerThread = 64;
  const std::size_t threads =
      std::clamp<std::size_t>(count / kItemsPerThread, 1, std::min<std::size_t>(usableCores(), 8));
  runInParts(count, threads,
             [&f](std::size_t, std::size_t first, std::size_t end) { f(first, end); });
}

}  // namespace zorv
