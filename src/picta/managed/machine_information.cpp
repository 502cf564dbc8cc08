/*
 * Reports the machine's physical memory as a 32-bit count of MiB.
 */
#include <picta/managed/machine_information.h>

#include <algorithm>
#include <limits>

#include <picta/platform/os/memory_status.h>

namespace picta::Managed {

std::uint32_t MachineInformation::PhysicalMemory() const {
  // The shift rounds down: 8589934592 bytes give 8192.
  const std::uint64_t mib = picta::os::PhysicalMemoryBytes() >> 20;
  // Capped, since the cast alone would wrap a larger count to a small one.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(mib, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace picta::Managed
