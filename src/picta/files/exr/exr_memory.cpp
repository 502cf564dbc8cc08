#include <picta/files/exr/exr_memory.h>

#include <algorithm>
#include <limits>

#include <picta/core/checked_arithmetic.h>

namespace picta {

std::uint64_t ExrBufferBytes(std::uint64_t chunkBytes) {
  constexpr std::uint64_t kCopies = 4;
  return basalt::CheckedMultiply(chunkBytes, kCopies)
      .value_or(std::numeric_limits<std::uint64_t>::max());
}

int ExrFileThreads(std::int32_t budget, const ExrLayout& layout) {
  if (budget < 2) return 0;
  // The buffers of more chunks in flight may take what the allowance leaves beside the
  // picture, or as much as the picture itself; each thread of the file's count stands for two.
  const std::uint64_t room =
      std::max(kExrAllowance - std::min(kExrAllowance, layout.PictureBytes), layout.PictureBytes) /
      2;
  const std::uint64_t buffer = std::max<std::uint64_t>(ExrBufferBytes(layout.ChunkBytes), 1);
  return static_cast<int>(
      std::min({static_cast<std::uint64_t>(budget), layout.Chunks / 2, room / buffer}));
}

}  // namespace picta
