// Small bitmaps for the conversion, exposure and alpha tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <picta/image/bitmap.h>

namespace picta::test {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// A 32-bit bitmap whose pixel (x, y) is colour(x, y).
template <class Colour>
ZoBitmap MakeRgba(std::int32_t width, std::int32_t height, Colour&& colour) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) bitmap.Pixel(x, y, colour(x, y));
  }
  return bitmap;
}

// A 128-bit standard-layout HDR bitmap whose pixel (x, y) is colour(x, y).
template <class Colour>
ZoBitmap MakeHdr(std::int32_t width, std::int32_t height, Colour&& colour) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, width, height, 2, 1, 0, 3));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) bitmap.PixelHDR(x, y, colour(x, y));
  }
  return bitmap;
}

// Smooth colour ramps with an alpha ramp: what block compression handles well.
inline ZoBitmap MakeGradient(std::int32_t width, std::int32_t height) {
  return MakeRgba(width, height, [&](std::int32_t x, std::int32_t y) {
    return ZoRGBA(static_cast<std::uint8_t>(x * 255 / (width - 1)),
                  static_cast<std::uint8_t>(y * 255 / (height - 1)),
                  static_cast<std::uint8_t>((x + y) * 255 / (width + height - 2)),
                  static_cast<std::uint8_t>(255 - y * 255 / (height - 1)));
  });
}

inline std::vector<std::uint8_t> BlockBytes(const ZoBitmap& bitmap) {
  if (bitmap.Pixels == nullptr) return {};
  return {bitmap.Pixels, bitmap.Pixels + bitmap.NumPixelBytes()};
}

}  // namespace picta::test
