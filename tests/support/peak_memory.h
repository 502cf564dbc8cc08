// How far the process's address space has ever reached, so that a test can see an allocation
// that a failing reader made and released again before it returned.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "support/sanitizers.h"

namespace picta::test {

// The figure of /proc/self/status under wanted (such as "VmPeak:"), in bytes; 0 when the
// kernel does not say.
inline std::uint64_t StatusBytes(const std::string& wanted) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == wanted) {
      std::uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// VmPeak in bytes; 0 when the kernel does not say.
inline std::uint64_t PeakVirtualBytes() { return StatusBytes("VmPeak:"); }

// VmHWM, the most pages ever resident at once: unlike VmPeak, blind to address space that is
// reserved but never touched (thread stacks, allocator arenas).
inline std::uint64_t PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// ThreadSanitizer keeps shadow pages beside every page a program touches, so resident figures
// under it say nothing about the program's own memory.
inline constexpr bool kResidentFiguresMeanSomething = !kThreadSanitizer;

// Rises when one call of a reader takes more than this; small files never need so much.
inline constexpr std::uint64_t kSmallFileMemory = 64u << 20;

}  // namespace picta::test
