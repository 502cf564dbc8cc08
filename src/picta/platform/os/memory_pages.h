// Hints to the system about how a range of memory will be used.
#pragma once

#include <cstdint>

namespace picta::os {

// Asks for the range [begin, begin + size) to be backed by huge pages where the system allows
// it, so that first touches fault once per huge page and a release frees few page entries.
// Only whole pages inside the range are affected; the contents never change.
void AdviseHugePages(void* begin, std::uint64_t size);

}  // namespace picta::os
