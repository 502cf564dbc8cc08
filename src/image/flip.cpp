// Turning an area upside down (Flip) or left to right (Mirror), on the calling thread. Each
// row goes through a one-row buffer, so no copy of the whole bitmap is needed: the result is
// the same as reading every pixel from a copy made before the first write.
#include <cstring>

#include "image/pixel_block.h"
#include "image/pixel_moves.h"

namespace picta {
namespace {

// Writes count pixels to `to`, pixel i read at from + i * fromStep bytes, each through the
// accessors: colours move, so a palettised bitmap gets the nearest entry of its palette.
void MovePixels(ZoBitmap& bitmap, const std::uint8_t* from, std::ptrdiff_t fromStep,
                std::uint8_t* to, std::int32_t count) {
  const std::int32_t step = PixelBytes(bitmap);
  for (std::int32_t i = 0; i < count; ++i, from += fromStep, to += step) {
    MovePixel(bitmap, from, bitmap, to);
  }
}

// The same for a layout whose pixels move as bytes, Size bytes each.
template <std::size_t Size>
void MoveBytes(const std::uint8_t* from, std::ptrdiff_t fromStep, std::uint8_t* to,
               std::int32_t count) {
  if (fromStep == static_cast<std::ptrdiff_t>(Size)) {
    std::memcpy(to, from, count * Size);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i, from += fromStep, to += Size) {
    std::memcpy(to, from, Size);
  }
}

void Move(ZoBitmap& bitmap, const std::uint8_t* from, std::ptrdiff_t fromStep, std::uint8_t* to,
          std::int32_t count) {
  if (!MovesAsBytes(bitmap)) {
    MovePixels(bitmap, from, fromStep, to, count);
  } else if (PixelBytes(bitmap) == 4) {
    MoveBytes<4>(from, fromStep, to, count);
  } else {
    MoveBytes<16>(from, fromStep, to, count);
  }
}

}  // namespace

bool ZoBitmap::Flip(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                    std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed() || !IsValid()) {
    return false;
  }
  const std::int32_t step = PixelBytes(*this);
  const std::size_t rowBytes = static_cast<std::size_t>(areaWidth) * step;
  ZoScratchBlock buffer(rowBytes);
  if (buffer.Bytes() == nullptr) return false;
  for (std::int32_t top = areaY, bottom = areaY + areaHeight - 1; top <= bottom; ++top, --bottom) {
    std::uint8_t* upper = PixelAddress(areaX, top);
    std::uint8_t* lower = PixelAddress(areaX, bottom);
    if (top == bottom) {
      if (!MovesAsBytes(*this)) MovePixels(*this, upper, step, upper, areaWidth);
      break;
    }
    std::memcpy(buffer.Bytes(), upper, rowBytes);
    Move(*this, lower, step, upper, areaWidth);
    Move(*this, buffer.Bytes(), step, lower, areaWidth);
  }
  return true;
}

bool ZoBitmap::Mirror(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed() || !IsValid()) {
    return false;
  }
  const std::int32_t step = PixelBytes(*this);
  const std::size_t rowBytes = static_cast<std::size_t>(areaWidth) * step;
  ZoScratchBlock buffer(rowBytes);
  if (buffer.Bytes() == nullptr) return false;
  if (areaWidth == 0) return true;
  for (std::int32_t y = areaY; y < areaY + areaHeight; ++y) {
    std::uint8_t* row = PixelAddress(areaX, y);
    std::memcpy(buffer.Bytes(), row, rowBytes);
    Move(*this, buffer.Bytes() + rowBytes - step, -step, row, areaWidth);
  }
  return true;
}

}  // namespace picta
