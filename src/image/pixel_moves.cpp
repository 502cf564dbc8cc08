/*
 * Builds the table of float values for the 256 byte values once, on first use, and tells whether
 * two bitmaps store pixels alike.
 */
#include "image/pixel_moves.h"

#include <array>
#include <cstring>

namespace picta {

const float* ZoStandardPixels::Table() {
  static const auto table = [] {
    std::array<float, 256> t;
    for (std::int32_t b = 0; b < 256; ++b) {
      const auto v = static_cast<std::uint8_t>(b);
      // Filled through the colour conversion itself, so that a lookup equals what converting
      // gives.
      t[b] = ZoBitmap::ZoRGBAHDR(ZoBitmap::ZoRGBA(v, v, v, v)).Red;
    }
    return t;
  }();
  return table.data();
}

bool SameLayout(const ZoBitmap& a, const ZoBitmap& b) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = b.PixelFormatDescriptor;
  if (!a.IsPixelFormat(d.Format, static_cast<std::uint32_t>(d.BitsPerPixel), d.RedMask, d.GreenMask,
                       d.BlueMask, d.AlphaMask)) {
    return false;
  }
  if (d.Format != ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) return true;
  // Equal indices mean equal colours only under equal palettes; a missing palette counts as a
  // difference.
  return a.Palette != nullptr && b.Palette != nullptr &&
         std::memcmp(a.Palette, b.Palette, kPaletteBytes) == 0;
}

}  // namespace picta
