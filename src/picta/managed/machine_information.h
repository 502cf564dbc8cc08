/// @file
/// What the machine has, for callers that size their work by it.
#pragma once

#include <cstdint>

namespace picta::Managed {

/// Facts about the machine the process runs on.
class MachineInformation {
 public:
  /// Holds nothing; every query asks the system afresh.
  MachineInformation() = default;

  /// Total physical memory in whole MiB (rounded down, at most 2^32 - 1); 0 when the system
  /// does not say.
  std::uint32_t PhysicalMemory() const;
};

}  // namespace picta::Managed
