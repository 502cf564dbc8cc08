// Identity and scheduling of the calling thread.
#pragma once

#include <cstdint>

namespace picta::os {

// The kernel's id of the calling thread.
std::uint32_t CurrentThreadId();

// Gives up the rest of the time slice.
void YieldThread();

void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace picta::os
