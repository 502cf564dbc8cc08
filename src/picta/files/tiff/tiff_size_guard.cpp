#include <picta/files/tiff/tiff_size_guard.h>

#include <algorithm>
#include <optional>

#include <picta/core/checked_arithmetic.h>

namespace picta {
namespace {

// The most decoded bytes that one stored byte can give, per codec. PackBits repeats a byte
// 128 times for 2 bytes; deflate gives at most 258 bytes for 2 bits. In LZW each new entry is
// at most one byte longer than the longest before it, so the 4861 codes that libtiff's table
// takes between two clears give at most about 1628 bytes per byte. A Huffman-coded JPEG block
// of 64 samples takes at least a bit.
constexpr std::uint64_t kPackBitsRatio = 64;
constexpr std::uint64_t kLzwRatio = 1640;
constexpr std::uint64_t kDeflateRatio = 1032;
constexpr std::uint64_t kJpegRatio = 512;
// A fax row takes at least one bit.
constexpr std::uint64_t kFaxRowsPerByte = 8;
// Codecs without a known bound keep to this many pixels per file byte, and as stored to the bytes
// that those pixels take in the bitmap, four each.
constexpr std::uint64_t kMostPixelsPerByte = 8192;
constexpr std::uint64_t kBitmapBytesPerPixel = 4;
// A compressed image whose bitmap and decoded bytes both stay within this is read whatever its
// ratio: blank scanned pages compress far beyond any bound above. Each block stays short of
// 64 MiB with the allocator's header, the most that one allocation of the strict fuzz pass may
// take.
constexpr std::uint64_t kAllowance = 63u << 20;

// The decoded bytes of the whole image as stored, every plane included.
std::optional<std::uint64_t> StoredBytes(TIFF* tiff, std::uint32_t height) {
  if (TIFFIsTiled(tiff)) {
    const std::uint64_t tile = TIFFTileSize64(tiff);
    if (tile == 0) return std::nullopt;
    return basalt::CheckedMultiply(TIFFNumberOfTiles(tiff), tile);
  }
  const std::uint64_t row = TIFFScanlineSize64(tiff);
  std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (row == 0) return std::nullopt;
  return basalt::CheckedMultiply(row, height, planar == PLANARCONFIG_SEPARATE ? samples : 1);
}

// Every uncompressed strip or tile, at its declared offset, ends inside the file.
bool EveryStrileIsPresent(TIFF* tiff, std::uint32_t height, std::uint64_t fileSize) {
  const bool tiled = TIFFIsTiled(tiff);
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  std::uint32_t rowsPerStrip = height;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
  const std::uint32_t stripsPerPlane = height / rowsPerStrip + (height % rowsPerStrip != 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t bytes = 0;
    if (tiled) {
      bytes = TIFFTileSize64(tiff);
    } else {
      const std::uint32_t first = i % stripsPerPlane * rowsPerStrip;
      bytes = TIFFVStripSize64(tiff, std::min(rowsPerStrip, height - first));
    }
    int error = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
    if (error != 0 || offset > fileSize || bytes > fileSize - offset) return false;
  }
  return true;
}

}  // namespace

bool DeclaredImageFits(TIFF* tiff, std::uint64_t fileSize) {
  std::uint32_t width = 0, height = 0;
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (width == 0 || height == 0) return false;
  const std::optional<std::uint64_t> stored = StoredBytes(tiff, height);
  if (!stored) return false;
  const auto within = [&](std::uint64_t ratio) {
    const auto most = basalt::CheckedMultiply(fileSize, ratio);
    return !most || *stored <= *most;
  };
  const auto fewPixels = [&] {
    const auto most = basalt::CheckedMultiply(fileSize, kMostPixelsPerByte);
    return !most || (std::uint64_t{width} * height <= *most &&
                     within(kMostPixelsPerByte * kBitmapBytesPerPixel));
  };
  if (compression == COMPRESSION_NONE) {
    // The total first: it bounds how many strips there can be to look at.
    return within(1) && EveryStrileIsPresent(tiff, height, fileSize);
  }
  const std::optional<std::uint64_t> block =
      basalt::CheckedMultiply(width, height, kBitmapBytesPerPixel);
  if (block && *block <= kAllowance && *stored <= kAllowance) return true;
  switch (compression) {
    case COMPRESSION_PACKBITS:
      return within(kPackBitsRatio);
    case COMPRESSION_LZW:
      return within(kLzwRatio);
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return within(kDeflateRatio);
    case COMPRESSION_JPEG:
      return within(kJpegRatio);
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: {
      const auto rows = basalt::CheckedMultiply(fileSize, kFaxRowsPerByte);
      return (!rows || height <= *rows) && fewPixels();
    }
    default:
      return fewPixels();
  }
}

}  // namespace picta
