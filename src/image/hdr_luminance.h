// The luminance that conversion and exposure measure, and the guard on the spans they map.
#pragma once

#include <bit>

#include "image/bitmap.h"

namespace picta {

// Below this a luminance or a span counts as zero.
inline constexpr float kLuminanceEpsilon = std::bit_cast<float>(0x34C00000u);
// The f32 nearest 1/255, as the accessors use it.
inline constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);

inline float Luminance(const ZoBitmap::ZoRGBAHDR& c) {
  return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue;
}

// The factor that maps a luminance span onto 1. A span of (nearly) zero, as an image of a
// single luminance has, maps with 1, so that it never turns the pixels into infinities or NaN.
inline float SpanScale(float span) { return span > kLuminanceEpsilon ? 1.0f / span : 1.0f; }

}  // namespace picta
