// Conversion between the uncompressed pixel formats, and the dispatch of the DXT pairs.
#include <cstdint>

#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>
#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

bool IsUncompressed(ZoBitmap::ZoPixelFormat format) {
  return format == ZoBitmap::PIXEL_FORMAT_RGBA || format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR ||
         format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
}

bool IsDxt(ZoBitmap::ZoPixelFormat format) {
  return format >= ZoBitmap::PIXEL_FORMAT_DXT1 && format <= ZoBitmap::PIXEL_FORMAT_DXT5;
}

struct ZoConvertArea : ZoOperationArea {
  ZoBitmap* Target = nullptr;
  ZoBitmap::ZoPixelFormat TargetFormat = ZoBitmap::PIXEL_FORMAT_RGBA;
};

void ConvertRows(ZoConvertArea& area) {
  const ZoBitmap& source = *area.Bitmap;
  ZoBitmap& target = *area.Target;
  const bool toneMap = area.TargetFormat == ZoBitmap::PIXEL_FORMAT_RGBA &&
                       source.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR &&
                       !(source.ExposurePoint == 0.5f && source.ExposureRange == 1.0f);
  const float point = source.ExposurePoint;
  const float scale = SpanScale(source.ExposureRange);
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    for (std::int32_t x = 0; x < source.Width; ++x) {
      const std::uint8_t* from = source.PixelAddress(x, y);
      std::uint8_t* to = target.PixelAddress(x, y);
      if (toneMap) {
        ZoRGBAHDR c = source.ReadPixelHDR(from);
        c.ScaleToLuminance((Luminance(c) - point) * scale + 0.5f);
        target.WritePixel(to, ZoRGBA(c));
      } else {
        MovePixel(source, from, target, to);
      }
    }
  }
}

}  // namespace

bool ZoBitmap::Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                       std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                       std::uint32_t blueMask, std::uint32_t alphaMask) {
  if (bitsPerPixel == kDefaultMask) {
    if (pixelFormat == PIXEL_FORMAT_RGBA) bitsPerPixel = 32;
    if (pixelFormat == PIXEL_FORMAT_RGBA_PALETTISED) bitsPerPixel = 8;
    if (pixelFormat == PIXEL_FORMAT_RGBA_HDR) bitsPerPixel = 64;
  }
  const ZoPixelFormat source = PixelFormatDescriptor.Format;
  if (IsCompressed() && IsUncompressed(pixelFormat)) {
    DefaultChannelMasks(redMask, greenMask, blueMask, alphaMask,
                        static_cast<std::int32_t>(bitsPerPixel), pixelFormat);
    return ConvertDXT(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                      alphaMask);
  }
  if (IsUncompressed(source) && IsDxt(pixelFormat)) {
    return ConvertDXT(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                      alphaMask);
  }

  const bool supported =
      (pixelFormat == PIXEL_FORMAT_RGBA && IsUncompressed(source)) ||
      (pixelFormat == PIXEL_FORMAT_RGBA_HDR &&
       (source == PIXEL_FORMAT_RGBA || source == PIXEL_FORMAT_RGBA_HDR));
  if (!supported) return false;
  DefaultChannelMasks(redMask, greenMask, blueMask, alphaMask,
                      static_cast<std::int32_t>(bitsPerPixel), pixelFormat);
  if (source == pixelFormat && IsPixelFormat(pixelFormat, bitsPerPixel, redMask, greenMask,
                                             blueMask, alphaMask)) {
    return true;
  }

  ZoBitmap target;
  if (!target.Create(pixelFormat, static_cast<std::int32_t>(bitsPerPixel), Width, Height,
                     redMask, greenMask, blueMask, alphaMask, false)) {
    return false;
  }
  auto areas = AllocateOperationAreas<ZoConvertArea>(
      NumOperationAreas(NumOperationThreads(), Height), this, 0, 0, Width, Height);
  if (!areas) return false;
  areas.First().Target = &target;
  areas.First().TargetFormat = pixelFormat;
  RunOperationAreas(areas, ConvertRows);

  ReplacePixelBlock(*this, target);
  // Neither target is palettised.
  core_free(Palette);
  Palette = nullptr;
  PixelFormatDescriptor.Format = pixelFormat;
  PixelFormatDescriptor.BitsPerPixel = static_cast<std::int32_t>(bitsPerPixel);
  SetChannelMasks(redMask, greenMask, blueMask, alphaMask);
  return true;
}

}  // namespace picta
