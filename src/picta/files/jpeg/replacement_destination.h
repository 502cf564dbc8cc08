// libjpeg's output going straight into a file replacement, a buffer at a time.
#pragma once

#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <picta/core/file_replacement.h>

namespace picta {

inline constexpr std::size_t kReplacementBufferBytes = 65536;

struct ReplacementDestination {
  jpeg_destination_mgr Manager;  // first: the library holds a pointer to it
  basalt::ZoFileReplacement* File;
  JOCTET* Buffer;
  std::size_t BufferBytes;
};

// Makes destination the object's output; a failed write is a fatal library error.
void UseReplacementDestination(j_compress_ptr cinfo, ReplacementDestination& destination);

}  // namespace picta
