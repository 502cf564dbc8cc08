// What the OpenEXR library's C++ file classes hold in memory for a file: the buffers that bound
// both the size check of a file and the threads it is read or written with.
#pragma once

#include <cstdint>

namespace picta {

// What a file may make, our block and the library's buffers together, without being weighed
// against the bytes it holds: below it no file is refused for its compression ratio.
inline constexpr std::uint64_t kExrAllowance = 64u << 20;

// The chunks of level 0 of part 0, and the picture they make.
struct ExrLayout {
  std::uint64_t Chunks = 0;
  // Unpacked bytes of a whole chunk or declared tile in every channel of the file: the library
  // takes that much for each chunk it holds, also where the picture fills only some of its
  // lines or a corner of its tile.
  std::uint64_t ChunkBytes = 0;
  // What the call takes beside the library's chunk buffers: our block of the picture, and the
  // lines the reader's interface keeps.
  std::uint64_t PictureBytes = 0;
};

// The library's bytes for each chunk in flight: the chunk's buffer and about three more of its
// size in the compressor. Saturates instead of overflowing.
std::uint64_t ExrBufferBytes(std::uint64_t chunkBytes);

// The thread count to construct a file with under that budget: the library keeps twice that
// many chunks in flight, or one for 0, so never more than the file has, and no more than the
// allowance leaves beside the picture or the picture itself takes. 0 for a budget of one.
int ExrFileThreads(std::int32_t budget, const ExrLayout& layout);

}  // namespace picta
