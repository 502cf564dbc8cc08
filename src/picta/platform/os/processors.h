// How many processors the calling thread may run on.
#pragma once

#include <cstdint>

namespace picta::os {

// Processors in the calling thread's affinity mask (which new threads inherit); 0 when the
// mask cannot be read.
std::uint32_t AvailableProcessors();

}  // namespace picta::os
