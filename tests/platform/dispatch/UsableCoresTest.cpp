#include "platform/dispatch/UsableCores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace vx {

// A process pinned with `taskset -c 0` gets one core, whatever the machine has.
TEST(UsableCores, FollowsTheAffinityMask) {
  EXPECT_GE(usableCores(), 1u);
  EXPECT_LE(usableCores(), std::max(1u, std::thread::hardware_concurrency()));
  unsigned pinned = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t current;
    ASSERT_EQ(sched_getaffinity(0, sizeof(current), &current), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &current)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    pinned = usableCores();
  }).join();
  EXPECT_EQ(pinned, 1u);
}

}  // namespace vx
