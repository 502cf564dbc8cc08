// What a caller does next with a bitmap that a reader filled: every pixel is read, then the
// bitmap is converted to 32 bits.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta::fuzz {

inline void Exercise(ZoBitmap& bitmap) {
  if (!bitmap.IsValid()) return;
  std::uint32_t sum = 0;
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      const ZoBitmap::ZoRGBA c = bitmap.Pixel(x, y);
      sum += c.Red + c.Green + c.Blue + c.Alpha;
      sum += static_cast<std::uint32_t>(bitmap.PixelHDR(x, y).Alpha >= 0.5f);
    }
  }
  // Keeps the reads from being optimised away.
  volatile std::uint32_t sink = sum;
  static_cast<void>(sink);
  // A few slices keep the threaded road in play without a dozen thread starts per input.
  ZoBitmap::MaxThreads(4, false);
  bitmap.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_RGBA, 32);
}

}  // namespace picta::fuzz
