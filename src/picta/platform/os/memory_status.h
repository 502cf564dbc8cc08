// What the machine has in physical memory.
#pragma once

#include <cstdint>

namespace picta::os {

// Total physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

}  // namespace picta::os
