/*
 * Copies one slice of preview rows, clearing the bytes on both sides of the copied pixels. It
 * touches only its own destination rows, so slices with separate row ranges can run at once
 * without locking.
 */
#include <picta/managed/preview_thread.h>

#include <cstddef>
#include <cstring>

namespace picta::Managed {

void StaticPreviewThread::DoWork() {
  const ZoPreviewThreadParams& params = *m_pArguments;
  const auto start = static_cast<std::ptrdiff_t>(params.StartRow);
  const std::uint8_t* source = params.Source + start * params.SourceStride;
  std::uint8_t* destination = params.Destination + start * params.DestinationStride;
  const auto offset = static_cast<std::size_t>(params.DestinationOffset);
  const auto rowBytes = static_cast<std::size_t>(params.RowBytes);
  // A stride of 40 with offset 8 and 24 row bytes leaves 8. The offset and row bytes must fit in
  // the stride, since this subtraction is unsigned.
  const std::size_t tail = static_cast<std::size_t>(params.DestinationStride) - offset - rowBytes;
  for (std::int32_t row = 0; row < params.NumRows; ++row) {
    std::memset(destination, 0, offset);
    std::memcpy(destination + offset, source, rowBytes);
    std::memset(destination + offset + rowBytes, 0, tail);
    source += params.SourceStride;
    destination += params.DestinationStride;
  }
}

}  // namespace picta::Managed
