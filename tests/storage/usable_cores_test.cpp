#include "storage/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

namespace zorv {
namespace {

// A process limited to some cores (taskset, a container's cpuset) decodes with that many threads,
// not with as many as the machine has.
TEST(UsableCoresTest, FollowsTheAffinityMask) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &allowed))
      cores.push_back(core);
  }
  EXPECT_EQ(usableCores(), cores.size());

  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cores.front(), &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const std::size_t limited = usableCores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(limited, 1u);
}

}  // namespace
}  // namespace zorv
