/*
 * Tests two bitmaps for equal format, depth and channel masks first, and compares palette contents
 * only for palettised ones.
 */
#include <picta/image/geometry/pixel_moves.h>

#include <cstring>

namespace picta {

bool SameLayout(const ZoBitmap& a, const ZoBitmap& b) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = b.PixelFormatDescriptor;
  if (!a.IsPixelFormat(d.Format, static_cast<std::uint32_t>(d.BitsPerPixel), d.RedMask, d.GreenMask,
                       d.BlueMask, d.AlphaMask)) {
    return false;
  }
  if (d.Format != ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) return true;
  // A null palette on either side, even on both, counts as different, so Copy then goes pixel by
  // pixel.
  return a.Palette != nullptr && b.Palette != nullptr &&
         std::memcmp(a.Palette, b.Palette, kPaletteBytes) == 0;
}

}  // namespace picta
