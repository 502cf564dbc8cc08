#include <picta/platform/os/processors.h>

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace picta::os {
namespace {

TEST(AvailableProcessors, CountsTheAffinityMaskOfTheCallingThread) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(AvailableProcessors(), static_cast<std::uint32_t>(CPU_COUNT(&all)));

  std::vector<int> available;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) available.push_back(cpu);
  }
  if (available.size() < 3) GTEST_SKIP() << "fewer than three processors";
  // As in a mask of 0b1011: a gap among the chosen processors where the machine allows one.
  const int chosen[] = {available[0], available[1], available[available.size() >= 4 ? 3 : 2]};
  std::uint32_t counted = 0;
  std::thread([&] {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu : chosen) CPU_SET(cpu, &some);
    if (sched_setaffinity(0, sizeof some, &some) == 0) counted = AvailableProcessors();
  }).join();
  EXPECT_EQ(counted, 3u);
}

}  // namespace
}  // namespace picta::os
