// What a caller does next with a bitmap that a reader filled: its pixels are read, then the
// bitmap is converted to 32 bits.
#pragma once

#include <algorithm>
#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta::fuzz {

inline void Exercise(ZoBitmap& bitmap) {
  if (!bitmap.IsValid()) return;
  // Pictures that readers take from small files reach tens of megapixels; reading every row of
  // those under the sanitizers would outlast the fuzzer's time-out, so about a million pixels
  // are read in rows spread evenly, always with the first and the last, where a short block
  // shows.
  const std::int64_t pixels = std::int64_t{bitmap.Width} * bitmap.Height;
  const auto rowStep = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(pixels >> 20, 1, std::max(1, bitmap.Height - 1)));
  std::uint32_t sum = 0;
  for (std::int32_t y = 0; y < bitmap.Height;
       y = (y == bitmap.Height - 1) ? bitmap.Height : std::min(y + rowStep, bitmap.Height - 1)) {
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
