/*
 * Counts the cores in the calling thread's affinity mask, or takes hardware_concurrency, which may
 * be 0, when the mask cannot be read.
 */
#include "storage/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zorv {

std::size_t usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
    return static_cast<std::size_t>(std::max(CPU_COUNT(&cores), 1));
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

}  // namespace zorv
