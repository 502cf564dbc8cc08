// The bitmaps that the writer tests save: every pixel and palette entry different.
#pragma once

#include <cstdint>

#include "image/bitmap.h"

namespace picta::test {

// Empty when Create fails; a palettised one has palette entries (i, 255 - i, i / 2, 200).
inline ZoBitmap Gradient(ZoBitmap::ZoPixelFormat format, std::int32_t bits, std::int32_t w,
                         std::int32_t h) {
  ZoBitmap b;
  if (!b.Create(format, bits, w, h)) return b;
  if (b.Palette != nullptr) {
    for (int i = 0; i < 256; ++i) {
      b.Palette[i] = ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                      static_cast<std::uint8_t>(i / 2), 200);
    }
  }
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      b.Pixel(x, y, ZoBitmap::ZoRGBA(static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 50),
                                     static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(255 - x)));
    }
  }
  return b;
}

}  // namespace picta::test
