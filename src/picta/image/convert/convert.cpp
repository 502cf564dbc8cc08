// Conversion between the uncompressed pixel formats, and the dispatch of the DXT pairs.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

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

// Moves between byte layouts by tables that the accessors fill themselves. A layout's channels
// are bit fields, so a pixel reads as the OR of what each of its bytes reads as alone, and
// writes as the OR of what each channel writes alone: the tables give the accessors' bytes.
struct ZoByteMoves {
  // Unpack[k][v]: the colour (as its four bytes in memory order) of a pixel whose byte k is
  // v and whose other bytes are 0.
  std::uint32_t Unpack[4][256];
  // Pack[c][v]: the raw pixel of a colour whose channel c (Blue, Green, Red, Alpha) is v and
  // whose other channels are 0.
  std::uint32_t Pack[4][256];
};

bool IsByteLayout(const ZoBitmap& bitmap) {
  return bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA;
}

void FillByteMoves(ZoByteMoves& moves, const ZoBitmap& source, ZoBitmap& target) {
  const std::int32_t sourceBytes = PixelBytes(source);
  const std::int32_t targetBytes = PixelBytes(target);
  for (std::int32_t v = 0; v < 256; ++v) {
    const auto byte = static_cast<std::uint8_t>(v);
    for (std::int32_t k = 0; k < 4; ++k) {
      std::uint8_t pixel[4] = {0, 0, 0, 0};
      pixel[k] = byte;
      ZoRGBA c;
      if (k < sourceBytes && IsByteLayout(source)) c = source.ReadPixel(pixel);
      std::memcpy(&moves.Unpack[k][v], &c, sizeof c);
    }
    for (std::int32_t channel = 0; channel < 4; ++channel) {
      std::uint8_t colour[4] = {0, 0, 0, 0};
      colour[channel] = byte;
      ZoRGBA c;
      std::memcpy(&c, colour, sizeof c);
      std::uint8_t pixel[4] = {0, 0, 0, 0};
      if (targetBytes <= 4) target.WritePixel(pixel, c);
      std::uint32_t raw = 0;
      for (std::int32_t k = 0; k < 4; ++k) raw |= std::uint32_t{pixel[k]} << (8 * k);
      moves.Pack[channel][v] = raw;
    }
  }
}

struct ZoConvertArea : ZoOperationArea {
  ZoBitmap* Target = nullptr;
  ZoBitmap::ZoPixelFormat TargetFormat = ZoBitmap::PIXEL_FORMAT_RGBA;
  // Set when source and target both go through the byte path.
  const ZoByteMoves* Moves = nullptr;
};

// How a byte row reads its pixels: 0 standard B,G,R,A bytes, 1 to 4 by the Unpack tables over
// that many bytes, -1 through the accessor (a palette).
template <int SourceKind>
void ReadColour(const ZoBitmap& source, const ZoByteMoves& m, const std::uint8_t* from,
                std::uint8_t c[4]) {
  if constexpr (SourceKind == 0) {
    std::memcpy(c, from, 4);
  } else if constexpr (SourceKind > 0) {
    std::uint32_t colour = 0;
    for (int k = 0; k < SourceKind; ++k) colour |= m.Unpack[k][from[k]];
    std::memcpy(c, &colour, 4);
  } else {
    const ZoRGBA read = source.ReadPixel(from);
    std::memcpy(c, &read, 4);
  }
}

// The pixel kinds are fixed per row so that the per-pixel loop carries no branch on them;
// TargetKind is 0 for standard B,G,R,A, otherwise the target's bytes per pixel.
template <int SourceKind, int TargetKind>
void MoveByteRow(const ZoBitmap& source, const ZoByteMoves& m, const std::uint8_t* from,
                 std::uint8_t* to, std::int32_t width) {
  constexpr int sourceBytes = SourceKind > 0 ? SourceKind : 4;
  constexpr int targetBytes = TargetKind > 0 ? TargetKind : 4;
  const int step = SourceKind < 0 ? PixelBytes(source) : sourceBytes;
  for (std::int32_t x = 0; x < width; ++x, from += step, to += targetBytes) {
    std::uint8_t c[4];
    ReadColour<SourceKind>(source, m, from, c);
    if constexpr (TargetKind == 0) {
      std::memcpy(to, c, 4);
    } else {
      const std::uint32_t raw =
          m.Pack[0][c[0]] | m.Pack[1][c[1]] | m.Pack[2][c[2]] | m.Pack[3][c[3]];
      for (int k = 0; k < targetBytes; ++k) to[k] = static_cast<std::uint8_t>(raw >> (8 * k));
    }
  }
}

using ByteRowMove = void (*)(const ZoBitmap&, const ZoByteMoves&, const std::uint8_t*,
                             std::uint8_t*, std::int32_t);

template <int SourceKind>
ByteRowMove ByteRowFor(std::int32_t targetKind) {
  switch (targetKind) {
    case 0: return MoveByteRow<SourceKind, 0>;
    case 1: return MoveByteRow<SourceKind, 1>;
    case 2: return MoveByteRow<SourceKind, 2>;
    case 3: return MoveByteRow<SourceKind, 3>;
    default: return MoveByteRow<SourceKind, 4>;
  }
}

ByteRowMove ByteRowFor(std::int32_t sourceKind, std::int32_t targetKind) {
  switch (sourceKind) {
    case 0: return ByteRowFor<0>(targetKind);
    case 1: return ByteRowFor<1>(targetKind);
    case 2: return ByteRowFor<2>(targetKind);
    case 3: return ByteRowFor<3>(targetKind);
    case 4: return ByteRowFor<4>(targetKind);
    default: return ByteRowFor<-1>(targetKind);
  }
}

void ByteRows(ZoConvertArea& area) {
  const ZoBitmap& source = *area.Bitmap;
  ZoBitmap& target = *area.Target;
  const std::int32_t sourceKind = IsStandardRgba(source) ? 0
                                  : IsByteLayout(source) ? PixelBytes(source)
                                                         : -1;
  const std::int32_t targetKind = IsStandardRgba(target) ? 0 : PixelBytes(target);
  const ByteRowMove move = ByteRowFor(sourceKind, targetKind);
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    move(source, *area.Moves, source.PixelAddress(0, y), target.PixelAddress(0, y), source.Width);
  }
}

void ConvertRows(ZoConvertArea& area) {
  if (area.Moves != nullptr) {
    ByteRows(area);
    return;
  }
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
  std::unique_ptr<ZoByteMoves> moves;
  if (source != PIXEL_FORMAT_RGBA_HDR && pixelFormat == PIXEL_FORMAT_RGBA) {
    moves.reset(new (std::nothrow) ZoByteMoves);
    if (moves == nullptr) return false;
    FillByteMoves(*moves, *this, target);
    areas.First().Moves = moves.get();
  }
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
