// What every decoder of the layer produces: 32-bit B,G,R,A pixels, straight alpha, top-down.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include <picta/platform/gdiplus/gdiplus.h>

namespace gdiplus::detail {

// Pixel blocks of this many bytes or more are refused, as the bitmaps that receive them are.
inline constexpr std::uint64_t kMaxPixelBytes = 4294967232ull;

// A block that a caller's PixelTarget gave belongs to the caller and is not freed here.
struct FreeBlock {
  bool owned = true;
  void operator()(std::uint8_t* block) const {
    if (owned) std::free(block);
  }
};

enum class ColourModel { Rgb, Grey, Cmyk };

struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::unique_ptr<std::uint8_t[], FreeBlock> pixels;
  bool hasAlpha = false;
  ColourModel model = ColourModel::Rgb;  // what the file stored, for its ICC profile
  std::vector<std::uint8_t> icc;
  const PixelTarget* target = nullptr;  // where the pixels go, when the caller gives a block
};

enum class Fill { Cleared, EveryByteWritten };

// Zero-filled pixels (transparent black) for width x height, from the image's target when it has
// one; false when a side is 0, the block would reach kMaxPixelBytes, or memory is short. The
// zero pages are only touched when written. A decoder that writes every byte says so, and a
// target's block is then not cleared first.
bool AllocatePixels(DecodedImage& image, std::uint64_t width, std::uint64_t height,
                    Fill fill = Fill::Cleared);

// Whether inputBytes of coded data can really describe width x height pixels, when each byte
// stands for at most pixelsPerByte of them: a tiny file declaring a huge image is refused
// before anything is allocated.
inline bool InputCanFill(std::uint64_t width, std::uint64_t height, std::uint64_t inputBytes,
                         std::uint64_t pixelsPerByte) {
  return height == 0 || width <= (inputBytes + 1) * pixelsPerByte / height;
}

// Copies into a vector without throwing; false when memory is short.
bool CopyBytes(std::vector<std::uint8_t>& to, const std::uint8_t* bytes, std::size_t count);

// Each returns false for a file it cannot decode completely; what it filled is then discarded.
bool DecodeBmp(std::span<const std::uint8_t> file, DecodedImage& image);
bool DecodeGif(std::span<const std::uint8_t> file, DecodedImage& image);
bool DecodePng(std::span<const std::uint8_t> file, DecodedImage& image);
bool DecodeJpeg(std::span<const std::uint8_t> file, DecodedImage& image);

// Converts the pixels from the embedded profile to sRGB; pixels whose profile is missing,
// unreadable or of another colour model stay as they are.
void ConvertToSrgb(DecodedImage& image);

// The image resampled to exactly width x height by area averaging, weighted by alpha.
bool ScaleImage(const DecodedImage& source, std::uint32_t width, std::uint32_t height,
                DecodedImage& result);

}  // namespace gdiplus::detail
