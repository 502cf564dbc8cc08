// What the operations on colour share: the luminance and brightness they measure, the guard on
// the spans they map, and passes over the pixels of an area.
#pragma once

#include <bit>
#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta {

// Below this a luminance or a span counts as zero.
inline constexpr float kLuminanceEpsilon = std::bit_cast<float>(0x34C00000u);
// The f32 nearest 1/255, as the accessors use it.
inline constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);
// A colour operation's ratio whose magnitude is within this leaves its adjustment inactive.
inline constexpr float kInactiveRatio = kByteToFloat;
// Below this quality the colour operations measure brightness by the reciprocal square-root
// estimate.
inline constexpr float kFastQuality = 0.33f;

inline float Luminance(const ZoBitmap::ZoRGBAHDR& c) {
  return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue;
}

// The luminance of byte channels, on the float scale.
inline float ByteLuminance(const ZoBitmap::ZoRGBA& c) {
  return Luminance(ZoBitmap::ZoRGBAHDR(c.Red, c.Green, c.Blue, c.Alpha)) * kByteToFloat;
}

// The length of the colour's DEF value: exact, or by the reciprocal square-root estimate when
// fast.
inline float DefBrightness(const ZoBitmap::ZoRGBAHDR& c, bool fast) {
  if (!fast) return c.Brightness();
  ZoBitmap::ZoDEF def;
  return c.ToDEF(def).FastBrightness();
}

// The luminance of an 8-bit colour, 0 to 255, summed green first as the neighbourhood filters
// measure it.
inline float FilterLuminance(const ZoBitmap::ZoRGBA& c) {
  return 0.587f * c.Green + 0.299f * c.Red + 0.114f * c.Blue;
}

// The factor that maps a luminance span onto 1. A span of (nearly) zero, as an image of a
// single luminance has, maps with 1, so that it never turns the pixels into infinities or NaN.
inline float SpanScale(float span) { return span > kLuminanceEpsilon ? 1.0f / span : 1.0f; }

namespace detail {

inline void LoadPixel(const ZoBitmap& b, const std::uint8_t* a, ZoBitmap::ZoRGBA& c) {
  c = b.ReadPixel(a);
}
inline void LoadPixel(const ZoBitmap& b, const std::uint8_t* a, ZoBitmap::ZoRGBAHDR& c) {
  c = b.ReadPixelHDR(a);
}
inline void StorePixel(ZoBitmap& b, std::uint8_t* a, const ZoBitmap::ZoRGBA& c) {
  b.WritePixel(a, c);
}
inline void StorePixel(ZoBitmap& b, std::uint8_t* a, const ZoBitmap::ZoRGBAHDR& c) {
  b.WritePixelHDR(a, c);
}

template <class Colour, class Visit>
void TransformArea(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, Visit& visit) {
  for (std::int32_t row = y; row < y + height; ++row) {
    for (std::int32_t column = x; column < x + width; ++column) {
      std::uint8_t* address = bitmap.PixelAddress(column, row);
      Colour c;
      LoadPixel(bitmap, address, c);
      visit(c);
      StorePixel(bitmap, address, c);
    }
  }
}

}  // namespace detail

// Calls visit(colour) for every pixel of the area (x, y, width, height) on the float path and
// writes back what it leaves; a colour left alone is stored again exactly as it was.
template <class Visit>
void TransformPixels(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, Visit&& visit) {
  detail::TransformArea<ZoBitmap::ZoRGBAHDR>(bitmap, x, y, width, height, visit);
}

template <class Visit>
void TransformPixels(ZoBitmap& bitmap, Visit&& visit) {
  TransformPixels(bitmap, 0, 0, bitmap.Width, bitmap.Height, visit);
}

// The same on the byte path.
template <class Visit>
void TransformBytePixels(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, Visit&& visit) {
  detail::TransformArea<ZoBitmap::ZoRGBA>(bitmap, x, y, width, height, visit);
}

}  // namespace picta
