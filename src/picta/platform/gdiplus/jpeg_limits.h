// What the libjpeg readers trust of a file before they decode it.
#pragma once

#include <cstdint>

namespace gdiplus::detail {

// Hostile progressive files can hold scans without end; real ones hold a few dozen.
inline constexpr int kMaxJpegScans = 500;

// Every 8 x 8 block of a scan costs at least one bit, and a block of a subsampled component
// covers at most 32 x 32 pixels: the most pixels one byte of a file can describe (see
// InputCanFill in decoded_image.h).
inline constexpr std::uint64_t kMaxJpegPixelsPerByte = 8 * 32 * 32;

}  // namespace gdiplus::detail
