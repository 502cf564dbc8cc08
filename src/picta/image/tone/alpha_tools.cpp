// Alpha from colour: a key colour made transparent, or luminance as alpha.
#include <cstdint>

#include <picta/image/float_pixels.h>

namespace picta {

bool ZoBitmap::MaskToAlpha(const ZoRGBA& transparentColour, std::int32_t areaX,
                           std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  if (PixelFormatDescriptor.Format != PIXEL_FORMAT_RGBA) return false;
  // The key as the layout stores it, so that it matches the pixels that were written from it.
  std::uint8_t scratch[4] = {};
  WritePixel(scratch, transparentColour);
  const ZoRGBA key = ReadPixel(scratch);
  TransformBytePixels(*this, areaX, areaY, areaWidth, areaHeight, [&key](ZoRGBA& c) {
    const bool keyed = c.Blue == key.Blue && c.Green == key.Green && c.Red == key.Red;
    c.Alpha = keyed ? 0 : 255;
  });
  return true;
}

bool ZoBitmap::LuminanceToAlpha(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                                std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  if (PixelFormatDescriptor.Format != PIXEL_FORMAT_RGBA) return false;
  TransformBytePixels(*this, areaX, areaY, areaWidth, areaHeight,
                      [](ZoRGBA& c) { c.Alpha = ZoRGBA::ToUInt8(ByteLuminance(c)); });
  return true;
}

}  // namespace picta
