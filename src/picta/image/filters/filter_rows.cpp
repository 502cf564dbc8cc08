/*
 * Moves runs of pixels between a bitmap row and a plain array, and sizes and owns the scratch
 * memory of a filter's slices. The row functions keep no state: each finds the address of its
 * first pixel once, then copies the run as a block where the layouts match, or steps along it
 * converting pixel by pixel. Scratch must be allocated before a slice uses its share.
 */
#include <picta/image/filters/filter_rows.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <picta/core/checked_arithmetic.h>
#include <picta/core/core_allocator.h>

namespace picta::filters {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);
constexpr float kFloatToByte = std::bit_cast<float>(0x437FFFF9u);
constexpr std::uint64_t kLine = 64;

bool IsStandard32(const ZoBitmap& bitmap) {
  const auto& d = bitmap.PixelFormatDescriptor;
  return d.Format == ZoBitmap::PIXEL_FORMAT_RGBA && d.StandardLayout && d.BitsPerPixel == 32;
}

bool IsStandardHDR(const ZoBitmap& bitmap) {
  const auto& d = bitmap.PixelFormatDescriptor;
  return d.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR && d.StandardLayout;
}

// ZoRGBA::ToUInt8, here where the compiler can see it.
std::uint8_t ToByte(float value) {
  const float p = value * kFloatToByte;
  // The negated test sends NaN to 0 along with negatives. The upper limit comes before the cast,
  // since converting a float beyond the byte's range is undefined; the cast cuts, so 127.9 gives
  // 127.
  if (!(p > 0.0f)) return 0;
  return p >= 255.0f ? 255 : static_cast<std::uint8_t>(p);
}

ZoPixel4 ToPixel4(const ZoRGBAHDR& c) { return ZoPixel4{c.Blue, c.Green, c.Red, c.Alpha}; }

// Lanes 2, 1 and 0 hold red, green and blue, so this order undoes ToPixel4.
ZoRGBAHDR ToColour(const ZoPixel4& p) { return ZoRGBAHDR(p[2], p[1], p[0], p[3]); }

}  // namespace

void ReadRowHDR(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
                ZoPixel4* out) {
  const std::uint8_t* address = bitmap.PixelAddress(x, y);
  // These pixels already have the lanes' order, and memcpy asks no alignment of the bitmap's
  // address, as access through a ZoPixel4 pointer would.
  if (IsStandardHDR(bitmap)) {
    std::memcpy(out, address, static_cast<std::size_t>(count) * sizeof(ZoPixel4));
  } else if (IsStandard32(bitmap)) {
    for (std::int32_t i = 0; i < count; ++i, address += 4) {
      out[i] = ZoPixel4{static_cast<float>(address[0]), static_cast<float>(address[1]),
                        static_cast<float>(address[2]), static_cast<float>(address[3])} *
               kByteToFloat;
    }
  } else {
    // Whole bytes: 24 bits per pixel step 3 bytes at a time.
    const std::int32_t step = bitmap.PixelFormatDescriptor.BitsPerPixel / 8;
    for (std::int32_t i = 0; i < count; ++i, address += step) {
      out[i] = ToPixel4(bitmap.ReadPixelHDR(address));
    }
  }
}

void ReadRow(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
             ZoRGBA* out) {
  const std::uint8_t* address = bitmap.PixelAddress(x, y);
  if (IsStandard32(bitmap)) {
    std::memcpy(out, address, static_cast<std::size_t>(count) * sizeof(ZoRGBA));
    return;
  }
  const std::int32_t step = bitmap.PixelFormatDescriptor.BitsPerPixel / 8;
  for (std::int32_t i = 0; i < count; ++i, address += step) out[i] = bitmap.ReadPixel(address);
}

void WriteRowHDR(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
                 const ZoPixel4* in) {
  std::uint8_t* address = bitmap.PixelAddress(x, y);
  if (IsStandardHDR(bitmap)) {
    std::memcpy(address, in, static_cast<std::size_t>(count) * sizeof(ZoPixel4));
  } else if (IsStandard32(bitmap)) {
    for (std::int32_t i = 0; i < count; ++i, address += 4) {
      for (int c = 0; c < 4; ++c) address[c] = ToByte(in[i][c]);
    }
  } else {
    const std::int32_t step = bitmap.PixelFormatDescriptor.BitsPerPixel / 8;
    for (std::int32_t i = 0; i < count; ++i, address += step) {
      bitmap.WritePixelHDR(address, ToColour(in[i]));
    }
  }
}

void WriteRow(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
              const ZoRGBA* in) {
  std::uint8_t* address = bitmap.PixelAddress(x, y);
  if (IsStandard32(bitmap)) {
    std::memcpy(address, in, static_cast<std::size_t>(count) * sizeof(ZoRGBA));
    return;
  }
  const std::int32_t step = bitmap.PixelFormatDescriptor.BitsPerPixel / 8;
  for (std::int32_t i = 0; i < count; ++i, address += step) bitmap.WritePixel(address, in[i]);
}

ZoSliceScratch::~ZoSliceScratch() { core_free(block_); }

bool ZoSliceScratch::Allocate(std::uint64_t bytesPerSlice, std::int32_t slices) {
  // A request for 0 bytes still gets one line, so the shares stay distinct. For 100 bytes and 3
  // slices the stride is 128 and the block 384.
  const auto stride = LineBytes(std::max<std::uint64_t>(bytesPerSlice, 1), 1);
  if (!stride) return false;
  const auto total = basalt::CheckedMultiply(*stride, static_cast<std::uint64_t>(slices));
  if (!total) return false;
  block_ = static_cast<std::uint8_t*>(core_malloc(*total, kLine));
  stride_ = *stride;
  return block_ != nullptr;
}

std::optional<std::uint64_t> LineBytes(std::uint64_t count, std::uint64_t size) {
  const auto bytes = basalt::CheckedMultiply(count, size);
  // Leaves room for the kLine - 1 added next, which could otherwise wrap round to a small size.
  // Three values of 24 bytes make 72, rounded up to 128.
  if (!bytes || *bytes > UINT64_MAX - kLine) return std::nullopt;
  return (*bytes + kLine - 1) / kLine * kLine;
}

std::int32_t SlicesForRows(std::int32_t slices, std::int64_t rowsPerSlice, std::int32_t height) {
  // At height 1080 and 300 rows per slice, 8 slices become 3; at 2000 rows the division gives 0
  // and the outer max keeps one.
  const std::int64_t fit = std::max<std::int64_t>(height / std::max<std::int64_t>(rowsPerSlice, 1), 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(slices, fit));
}

}  // namespace picta::filters
