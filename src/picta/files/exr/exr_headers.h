// The headers of an OpenEXR file walked as the library's C++ reader walks them, before that
// reader takes any size from them.
#pragma once

#include <cstdint>

namespace picta {

// True when every attribute of every header lies inside the file and holds what its type
// reads: the C++ reader allocates an attribute's declared size, or a preview's declared
// pixels, before it reads, and reads a value of a fixed type by its own size whatever the
// declared one, so that a mismatch would make it read the rest of the header out of step.
bool ExrHeadersFitFile(int descriptor, std::uint64_t size);

}  // namespace picta
