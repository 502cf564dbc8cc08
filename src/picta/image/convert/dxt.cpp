// DXT compression and decompression. squish is called one block at a time from our own
// slices: its whole-image calls would start threads of their own inside every slice.
#include <squish.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;

bool IsDxt(ZoBitmap::ZoPixelFormat format) {
  // Relies on the DXT enumerators following one another without a foreign format in between.
  return format >= ZoBitmap::PIXEL_FORMAT_DXT1 && format <= ZoBitmap::PIXEL_FORMAT_DXT5;
}

// DXT2 and DXT4 share the block layouts of DXT3 and DXT5; they differ in the meaning of the
// colour, not in the encoding. The default case takes DXT4 and DXT5.
int SquishMethod(ZoBitmap::ZoPixelFormat format) {
  switch (format) {
    case ZoBitmap::PIXEL_FORMAT_DXT1:
      return squish::kDxt1;
    case ZoBitmap::PIXEL_FORMAT_DXT2:
    case ZoBitmap::PIXEL_FORMAT_DXT3:
      return squish::kDxt3;
    default:
      return squish::kDxt5;
  }
}

// Trades time for closeness: range fit is squish's quickest method, iterative cluster fit its
// slowest.
int SquishFit(ZoBitmap::ZoConversionQuality quality) {
  switch (quality) {
    case ZoBitmap::QUALITY_MEDIUM:
      return squish::kColourClusterFit;
    case ZoBitmap::QUALITY_HIGH:
      return squish::kColourIterativeClusterFit;
    default:
      return squish::kColourRangeFit;
  }
}

std::int64_t BlockBytes(int method) { return method == squish::kDxt1 ? 8 : 16; }

// The pixels of a 4 x 4 block in squish's order: red, green, blue, alpha, row by row.
using ZoBlockPixels = std::uint8_t[64];

// Decodes every block of source into target, an uncompressed bitmap of the same size.
bool DecodeBlocks(const ZoBitmap& source, ZoBitmap& target) {
  const int method = SquishMethod(source.PixelFormatDescriptor.Format);
  // Rounded up, since a partly covered block is stored whole: 10 x 6 pixels take 3 x 2 blocks, 48
  // bytes in DXT1.
  const std::int32_t columns = (source.Width + 3) / 4;
  const std::int32_t rows = (source.Height + 3) / 4;
  // Checked before any block is read, so that a pixel buffer too short for its dimensions is
  // refused. The product is formed in 64 bits.
  if (static_cast<std::int64_t>(columns) * rows * BlockBytes(method) > source.NumPixelBytes()) {
    return false;
  }
  const std::uint8_t* block = source.Pixels;
  ZoBlockPixels rgba;
  for (std::int32_t by = 0; by < rows; ++by) {
    for (std::int32_t bx = 0; bx < columns; ++bx, block += BlockBytes(method)) {
      squish::Decompress(rgba, block, method);
      for (std::int32_t i = 0; i < 16; ++i) {
        const std::int32_t x = bx * 4 + i % 4;
        const std::int32_t y = by * 4 + i / 4;
        // Drops the padding of edge blocks: at width 10 the third block covers x from 8 to 11, and
        // 10 and 11 are skipped.
        if (x >= source.Width || y >= source.Height) continue;
        const std::uint8_t* p = rgba + i * 4;
        target.Pixel(x, y, ZoRGBA(p[0], p[1], p[2], p[3]));
      }
    }
  }
  return true;
}

// Decodes into a bitmap of its own and replaces the caller's only at the end, so a false return
// leaves the compressed bitmap as it was.
bool Decompress(ZoBitmap& bitmap, ZoBitmap::ZoPixelFormat pixelFormat,
                std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                std::uint32_t blueMask, std::uint32_t alphaMask) {
  const ZoBitmap::ZoPixelFormat source = bitmap.PixelFormatDescriptor.Format;
  // These two hold colour already multiplied by alpha and are not decoded here.
  if (source == ZoBitmap::PIXEL_FORMAT_DXT2 || source == ZoBitmap::PIXEL_FORMAT_DXT4) {
    return false;
  }
  const bool toHdr = pixelFormat == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  if (!toHdr && pixelFormat != ZoBitmap::PIXEL_FORMAT_RGBA) return false;
  // An HDR target is decoded to 32 bits first and converted from there.
  ZoBitmap decoded;
  const bool created =
      toHdr ? decoded.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, bitmap.Width, bitmap.Height)
            : decoded.Create(ZoBitmap::PIXEL_FORMAT_RGBA, static_cast<std::int32_t>(bitsPerPixel),
                             bitmap.Width, bitmap.Height, redMask, greenMask, blueMask,
                             alphaMask);
  if (!created || !DecodeBlocks(bitmap, decoded)) return false;
  // The decoded bitmap is plain RGBA by now, so this call takes the uncompressed path of Convert
  // and does not come back here.
  if (toHdr && !decoded.Convert(ZoBitmap::QUALITY_HIGH, pixelFormat, bitsPerPixel, redMask,
                                greenMask, blueMask, alphaMask)) {
    return false;
  }
  bitmap = std::move(decoded);
  return true;
}

struct ZoDxtArea : ZoOperationArea {
  ZoBitmap* Target = nullptr;
  int Flags = 0;
};

// Compresses the block rows of the slice; the source is 32 bits with the bytes of each pixel
// in squish's order.
void CompressBlockRows(ZoDxtArea& area) {
  const ZoBitmap& source = *area.Bitmap;
  // Flags also carries the fit; only the method bits may reach BlockBytes, which compares for
  // equality with kDxt1.
  const int method = area.Flags & (squish::kDxt1 | squish::kDxt3 | squish::kDxt5);
  const std::int64_t sourceRow = source.NumPixelBytes(-1, 1, -1);
  // The slice's first block, for which area.Y must be a multiple of 4. With width 64, Y 32 and
  // DXT1 it lies 8 * 16 * 8 = 1024 bytes in.
  std::uint8_t* block =
      area.Target->Pixels + area.Y / 4 * (source.Width / 4) * BlockBytes(method);
  // squish's perceptual weights of red, green and blue.
  float metric[3] = {0.2126f, 0.7152f, 0.0722f};
  ZoBlockPixels rgba;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; y += 4) {
    for (std::int32_t x = 0; x < source.Width; x += 4, block += BlockBytes(method)) {
      for (std::int32_t row = 0; row < 4; ++row) {
        // Four pixels of four bytes each. No edge test is needed, because Compress has made both
        // dimensions multiples of 4.
        std::memcpy(rgba + row * 16, source.Pixels + (y + row) * sourceRow + x * 4, 16);
      }
      // The mask has one bit per pixel; all 16 are set, so each pixel counts in the fit.
      squish::CompressMasked(rgba, 0xFFFF, block, area.Flags, metric);
    }
  }
}

bool Compress(ZoBitmap& bitmap, ZoBitmap::ZoConversionQuality quality,
              ZoBitmap::ZoPixelFormat pixelFormat) {
  const std::int64_t width = (static_cast<std::int64_t>(bitmap.Width) + 3) / 4 * 4;
  const std::int64_t height = (static_cast<std::int64_t>(bitmap.Height) + 3) / 4 * 4;
  if (width > INT32_MAX || height > INT32_MAX) return false;
  if ((width != bitmap.Width || height != bitmap.Height) &&
      !bitmap.Resize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), true)) {
    return false;
  }
  if (bitmap.Width % 4 != 0 || bitmap.Height % 4 != 0) return false;
  ZoBitmap blocks;
  if (!blocks.Create(pixelFormat, -1, bitmap.Width, bitmap.Height)) return false;
  // Measured on the source: the 32-bit conversion would read a 1-bit alpha as 128 and round an
  // HDR alpha of 0.999 to 255. A palette holds no alpha channel, but its entries' alpha moves
  // exactly into the 32-bit pixels, so there it is measured after the conversion.
  const bool palettised =
      bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
  bool usesAlpha = !palettised && bitmap.DetermineAlphaUsage();
  if (!bitmap.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00,
                      0xFF0000, 0xFF000000)) {
    return false;
  }
  if (palettised) usesAlpha = bitmap.DetermineAlphaUsage();
  // Small images are not worth a thread.
  const std::int32_t count =
      bitmap.Height < 64 ? 1 : NumOperationAreas(NumOperationThreads(), bitmap.Height);
  auto areas = AllocateOperationAreas<ZoDxtArea>(count, &bitmap, 0, 0, bitmap.Width,
                                                 bitmap.Height, 4);
  if (!areas) return false;
  areas.First().Target = &blocks;
  areas.First().Flags = SquishMethod(pixelFormat) | SquishFit(quality);
  RunOperationAreas(areas, CompressBlockRows);
  bitmap = std::move(blocks);
  bitmap.UsesAlpha = usesAlpha;
  return true;
}

}  // namespace

bool ZoBitmap::ConvertDXT(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
                          std::uint32_t bitsPerPixel, std::uint32_t redMask,
                          std::uint32_t greenMask, std::uint32_t blueMask,
                          std::uint32_t alphaMask) {
  const ZoPixelFormat source = PixelFormatDescriptor.Format;
  if (IsCompressed()) {
    // One DXT format to another ends here as well and fails, as Decompress accepts only RGBA and
    // HDR targets.
    return Decompress(*this, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask, alphaMask);
  }
  const bool compressible = source == PIXEL_FORMAT_RGBA || source == PIXEL_FORMAT_RGBA_HDR ||
                            source == PIXEL_FORMAT_RGBA_PALETTISED;
  if (compressible && IsDxt(pixelFormat)) return Compress(*this, quality, pixelFormat);
  return false;
}

}  // namespace picta
