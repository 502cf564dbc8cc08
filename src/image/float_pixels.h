// What the operations on float colour share: the luminance they measure, the guard on the
// spans they map, and a pass over every pixel.
#pragma once

#include <bit>
#include <cstdint>

#include "image/bitmap.h"

namespace picta {

// Below this a luminance or a span counts as zero.
inline constexpr float kLuminanceEpsilon = std::bit_cast<float>(0x34C00000u);
// The f32 nearest 1/255, as the accessors use it.
inline constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);

inline float Luminance(const ZoBitmap::ZoRGBAHDR& c) {
  return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue;
}

// The luminance of an 8-bit colour, 0 to 255, summed green first as the neighbourhood filters
// measure it.
inline float ByteLuminance(const ZoBitmap::ZoRGBA& c) {
  return 0.587f * c.Green + 0.299f * c.Red + 0.114f * c.Blue;
}

// The factor that maps a luminance span onto 1. A span of (nearly) zero, as an image of a
// single luminance has, maps with 1, so that it never turns the pixels into infinities or NaN.
inline float SpanScale(float span) { return span > kLuminanceEpsilon ? 1.0f / span : 1.0f; }

// Calls visit(colour) for every pixel on the calling thread and writes back what it leaves;
// a colour left alone is stored again exactly as it was.
template <class Visit>
void TransformPixels(ZoBitmap& bitmap, Visit&& visit) {
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      std::uint8_t* address = bitmap.PixelAddress(x, y);
      ZoBitmap::ZoRGBAHDR c = bitmap.ReadPixelHDR(address);
      visit(c);
      bitmap.WritePixelHDR(address, c);
    }
  }
}

}  // namespace picta
