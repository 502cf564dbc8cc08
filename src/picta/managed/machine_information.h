// What the machine has, for callers that size their work by it.
#pragma once

#include <cstdint>

namespace picta::Managed {

class MachineInformation {
 public:
  MachineInformation() = default;

  // Total physical memory in whole MiB; 0 when the system does not say.
  std::uint32_t PhysicalMemory() const;
};

}  // namespace picta::Managed
