/*
 * Checks PhysicalMemory against the MemTotal figure that Linux gives in /proc/meminfo, which is in
 * KiB, so the shift by ten turns it into MiB, rounded down.
 */
#include <picta/managed/machine_information.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

TEST(MachineInformationTest, PhysicalMemoryIsTheSystemsTotalInWholeMiB) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (meminfo >> key && key != "MemTotal:") meminfo.ignore(1024, '\n');
  ASSERT_TRUE(meminfo >> kib);
  EXPECT_EQ(picta::Managed::MachineInformation().PhysicalMemory(), kib >> 10);
}

}  // namespace
