// One level of a DDS surface into a bitmap: rows for uncompressed and float layouts, blocks
// for DXT.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <picta/core/checked_arithmetic.h>
#include <picta/core/mapped_file.h>
#include <picta/files/dds/dds.h>
#include <picta/files/mapped_file_bytes.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

using H = ZoDdsHeader;

constexpr std::uint64_t kRowsPerChunk = 256;

// Missing data is left zero, but a tiny file must not make a huge bitmap: at least half of a
// surface has to be there.
bool HalfPresent(std::uint64_t bytes, std::uint64_t present) {
  return bytes <= present || bytes - present <= present;
}

// The bytes from one row's start to the next that the header gives for level 0; 0 when it
// gives none.
std::uint64_t HeaderRowStep(const ZoDdsHeader& h) {
  if ((h.Flags & H::kFlagPitch) != 0) return h.PitchOrLinearSize;
  if ((h.Flags & H::kFlagLinearSize) != 0 && h.Height != 0) return h.PitchOrLinearSize / h.Height;
  return 0;
}

// A side of level 0 as the file gives it, taken as signed; 0 when no bitmap can have it.
std::int64_t LevelZeroSize(std::uint32_t field) {
  const std::int64_t size = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(field)));
  return size <= INT32_MAX ? size : 0;
}

// Creates the bitmap and fills its rows, row r starting r x step bytes into the surface. The
// step is taken only when it pads the rows and the whole padded surface is there: a pitch that
// is no real step (a linear size written as a pitch, say) leaves the rows packed. Every whole
// row that is there is read.
bool ReadRows(ZoBitmap& b, ZoBitmap::ZoPixelFormat format, std::int32_t bits, std::int64_t width,
              std::int64_t height, const std::uint32_t (&masks)[4], std::uint64_t step,
              basalt::ZoMappedFile& file) {
  const std::uint64_t row_bytes =
      static_cast<std::uint64_t>(width) * static_cast<std::uint32_t>(bits) / 8;
  const std::uint64_t remaining = RemainingBytes(file);
  const auto padded = basalt::CheckedMultiply(step, static_cast<std::uint64_t>(height));
  if (step <= row_bytes || !padded || *padded > remaining) step = row_bytes;
  const auto surface = basalt::CheckedMultiply(step, static_cast<std::uint64_t>(height));
  if (!surface || !HalfPresent(*surface, remaining)) return false;
  if (!b.Create(format, bits, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                masks[0], masks[1], masks[2], masks[3], true)) {
    return false;
  }
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t y = 0; y < static_cast<std::uint64_t>(height); y += kRowsPerChunk) {
    const std::uint64_t rows = std::min(kRowsPerChunk, static_cast<std::uint64_t>(height) - y);
    const std::uint64_t wanted = rows * step;
    const std::uint64_t present = std::min(wanted, RemainingBytes(file));
    chunk.resize(present);
    if (!ReadBytes(file, chunk.data(), present)) return true;
    const std::uint64_t whole =
        present < row_bytes ? 0 : std::min(rows, (present - row_bytes) / step + 1);
    for (std::uint64_t r = 0; r < whole; ++r) {
      std::memcpy(b.PixelAddress(0, static_cast<std::int32_t>(y + r)), chunk.data() + r * step,
                  row_bytes);
    }
    if (present < wanted) return true;
  }
  return true;
}

// Creates the DXT bitmap, whole blocks wide and high, and reads every whole block that is there.
bool ReadBlocks(ZoBitmap& b, ZoBitmap::ZoPixelFormat format, std::int64_t width,
                std::int64_t height, basalt::ZoMappedFile& file) {
  width = WholeBlocks(width);
  height = WholeBlocks(height);
  if (width > INT32_MAX || height > INT32_MAX) return false;
  const std::uint64_t block = format == ZoBitmap::PIXEL_FORMAT_DXT1 ? 8 : 16;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(width / 4) * static_cast<std::uint64_t>(height / 4) * block;
  const std::uint64_t remaining = RemainingBytes(file);
  if (!HalfPresent(bytes, remaining)) return false;
  if (!b.Create(format, -1, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                ZoBitmap::kDefaultMask, ZoBitmap::kDefaultMask, ZoBitmap::kDefaultMask,
                ZoBitmap::kDefaultMask, true)) {
    return false;
  }
  const std::uint64_t len = static_cast<std::uint64_t>(b.CompressedSize());
  ReadBytes(file, b.Pixels, std::min(len, remaining) / block * block);
  return true;
}

}  // namespace

bool ZoBitmap::ReadDDSSurface(std::uint32_t level, const ZoDdsHeader& h,
                              basalt::ZoMappedFile& file) {
  Destroy();
  const std::int64_t width = MipLevelSize(LevelZeroSize(h.Width), level);
  const std::int64_t height = MipLevelSize(LevelZeroSize(h.Height), level);
  const bool alpha = (h.PixelFormatFlags & H::kAlphaPixels) != 0;
  // The header's pitch or linear size describes level 0 alone.
  const std::uint64_t step = level == 0 ? HeaderRowStep(h) : 0;
  bool created = false;
  if ((h.PixelFormatFlags & H::kRGB) != 0) {
    // Other bit counts (8-bit layouts among them) have no pixel format here.
    const std::uint32_t bits = h.RGBBitCount;
    const std::uint32_t masks[4] = {h.RedMask, h.GreenMask, h.BlueMask, alpha ? h.AlphaMask : 0};
    created = (bits == 16 || bits == 24 || bits == 32) &&
              ReadRows(*this, PIXEL_FORMAT_RGBA, static_cast<std::int32_t>(bits), width, height,
                       masks, step, file);
  } else if ((h.PixelFormatFlags & H::kFourCC) != 0) {
    for (std::int32_t i = 0; i < 5 && !created; ++i) {
      if (h.FourCC == DxtFourCC(i)) {
        created = ReadBlocks(*this, static_cast<ZoPixelFormat>(PIXEL_FORMAT_DXT1 + i), width,
                             height, file);
      }
    }
    if (h.FourCC == H::kFourCCHalfFloat || h.FourCC == H::kFourCCFloat) {
      // Red first in memory.
      const std::uint32_t indices[4] = {0, 1, 2, 3};
      created = ReadRows(*this, PIXEL_FORMAT_RGBA_HDR, h.FourCC == H::kFourCCFloat ? 128 : 64,
                         width, height, indices, step, file);
    }
  }
  if (!created) {
    Destroy();
    return false;
  }
  UsesAlpha = LoadedUsingAlpha = alpha;
  UsesPremultipliedAlpha = (h.PixelFormatFlags & H::kPremultipliedAlpha) != 0;
  PremultipliedAlphaPower = 1.0f;
  return true;
}

}  // namespace picta
