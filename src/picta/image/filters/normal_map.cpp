// NormalMap: the picture read as a height field becomes a tangent-space normal map, on the
// calling thread. The field wraps at the edges, so the map tiles.
#include <cmath>
#include <cstdint>

#include <picta/image/float_pixels.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;

float FieldHeight(const ZoRGBA& c, bool useAlphaChannel) {
  return (useAlphaChannel ? static_cast<float>(c.Alpha) : FilterLuminance(c)) / 255.0f;
}

// A component in -1..1 packed into a byte; non-finite values, which only a non-finite
// multiplier gives, become 0 instead of an undefined conversion.
std::uint8_t Pack(float component) {
  const float p = component * 127.0f + 128.0f;
  if (!(p > 0.0f)) return 0;
  if (p >= 255.0f) return 255;
  return static_cast<std::uint8_t>(p);
}

}  // namespace

bool ZoBitmap::NormalMap(float multiplier, bool useAlphaChannel) {
  if (PixelFormatDescriptor.Format != PIXEL_FORMAT_RGBA ||
      PixelFormatDescriptor.BitsPerPixel < 24) {
    if (!Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 24)) return false;
  }
  const ZoBitmap source(*this);
  if (!source.IsValid()) return false;
  for (std::int32_t y = 0; y < Height; ++y) {
    const std::int32_t below = y + 1 == Height ? 0 : y + 1;
    for (std::int32_t x = 0; x < Width; ++x) {
      const std::int32_t right = x + 1 == Width ? 0 : x + 1;
      const float h = FieldHeight(source.Pixel(x, y), useAlphaChannel);
      const float a = (h - FieldHeight(source.Pixel(right, y), useAlphaChannel)) * multiplier;
      const float b = (h - FieldHeight(source.Pixel(x, below), useAlphaChannel)) * multiplier;
      const float v = 1.0f / std::sqrt(a * a + b * b + 1.0f);
      Pixel(x, y, ZoRGBA(Pack(-a * v), Pack(b * v), Pack(v), 255));
    }
  }
  return true;
}

}  // namespace picta
