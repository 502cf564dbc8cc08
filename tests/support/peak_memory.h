// How far the process's address space has ever reached, so that a test can see an allocation
// that a failing reader made and released again before it returned.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace picta::test {

// VmPeak in bytes; 0 when the kernel does not say.
inline std::uint64_t PeakVirtualBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmPeak:") {
      std::uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// Rises when one call of a reader takes more than this; small files never need so much.
inline constexpr std::uint64_t kSmallFileMemory = 64u << 20;

}  // namespace picta::test
