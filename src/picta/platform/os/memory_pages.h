// Memory taken from the system in whole pages, and hints about how a range will be used.
#pragma once

#include <cstdint>

namespace picta::os {

// The system's page size.
std::uint64_t PageSize();

// A private read-write mapping of size bytes (a whole number of pages), zero-filled; null when
// the system refuses it.
void* MapPages(std::uint64_t size);

// Gives a mapping from MapPages back to the system at once, with the size it was made with.
void UnmapPages(void* begin, std::uint64_t size);

// Asks for the range [begin, begin + size) to be backed by huge pages where the system allows
// it, so that first touches fault once per huge page and a release frees few page entries.
// Only whole pages inside the range are affected; the contents never change.
void AdviseHugePages(void* begin, std::uint64_t size);

}  // namespace picta::os
