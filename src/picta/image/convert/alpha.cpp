// The alpha state of a bitmap: whether alpha carries information, and premultiplied colour.
#include <cmath>
#include <cstdint>

#include <picta/image/float_pixels.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// False for palettised and compressed formats, whose stored bytes are not colour channels that
// could be scaled in place.
bool HasColourChannels(const ZoBitmap& bitmap) {
  const ZoBitmap::ZoPixelFormat format = bitmap.PixelFormatDescriptor.Format;
  return format == ZoBitmap::PIXEL_FORMAT_RGBA || format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
}

}  // namespace

bool ZoBitmap::DetermineAlphaUsage() {
  // Compressed pixels are not scanned; both flags keep the values they had.
  if (IsCompressed()) return UsesAlpha;
  // The scan starts from these two values and each pixel can only disprove them. A layout without
  // usable alpha keeps them as they are.
  UsesAlpha = false;
  TransparentAlpha = true;
  const ZoPixelFormatDescriptor& d = PixelFormatDescriptor;
  const bool hdr = d.Format == PIXEL_FORMAT_RGBA_HDR;
  if (!hdr && !(d.Format == PIXEL_FORMAT_RGBA && d.AlphaLoss >= 0 && d.AlphaLoss <= 7)) {
    return UsesAlpha;
  }
  // The largest alpha the layout gives back: 255 for 8 bits, 128 for 1.
  std::uint8_t full = 255;
  if (!hdr) {
    // White goes through the layout's own write and read, so full is what an opaque pixel really
    // reads as, and 1-bit alpha is not taken for translucent.
    std::uint8_t white[4] = {};
    WritePixel(white, ZoRGBA(255, 255, 255, 255));
    full = ReadPixel(white).Alpha;
  }
  for (std::int32_t y = 0; y < Height; ++y) {
    for (std::int32_t x = 0; x < Width; ++x) {
      const std::uint8_t* address = PixelAddress(x, y);
      if (hdr) {
        const float a = ReadPixelHDR(address).Alpha;
        if (a < 1.0f) UsesAlpha = true;
        if (a > 0.0f) TransparentAlpha = false;
      } else {
        const std::uint8_t a = ReadPixel(address).Alpha;
        if (a != full) UsesAlpha = true;
        if (a > 0) TransparentAlpha = false;
      }
      // Neither flag can change back.
      if (UsesAlpha && !TransparentAlpha) return true;
    }
  }
  return UsesAlpha;
}

bool ZoBitmap::MultiplyColourByAlpha(float power) {
  // Colour is multiplied once only; a second call with another power changes nothing.
  if (UsesPremultipliedAlpha) return true;
  if (IsCompressed()) return false;
  if (!HasColourChannels(*this)) return true;
  TransformPixels(*this, [power](ZoRGBAHDR& c) {
    // Alpha 0.5 gives a factor of 0.5 for power 1 and 0.25 for power 2. Alpha itself is kept, so
    // that DivideColourByAlpha can work out the same factor again.
    const float d = std::pow(c.Alpha, power);
    c.Red *= d;
    c.Green *= d;
    c.Blue *= d;
  });
  UsesPremultipliedAlpha = true;
  // Kept for DivideColourByAlpha, which has to undo the multiplication with the same power.
  PremultipliedAlphaPower = power;
  return true;
}

bool ZoBitmap::DivideColourByAlpha() {
  if (!UsesPremultipliedAlpha) return true;
  if (IsCompressed()) return false;
  if (!HasColourChannels(*this)) return true;
  const float power = PremultipliedAlphaPower;
  TransformPixels(*this, [power](ZoRGBAHDR& c) {
    const float d = std::pow(c.Alpha, power);
    // A colour multiplied by (nearly) zero cannot be recovered: it is left as stored.
    if (!(d > kLuminanceEpsilon)) return;
    const float inverse = 1.0f / d;
    c.Red *= inverse;
    c.Green *= inverse;
    c.Blue *= inverse;
  });
  UsesPremultipliedAlpha = false;
  PremultipliedAlphaPower = 1.0f;
  return true;
}

}  // namespace picta
