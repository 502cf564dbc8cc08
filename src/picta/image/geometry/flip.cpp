// Turning an area upside down (Flip) or left to right (Mirror), on the calling thread. Each
// row goes through a one-row buffer, so no copy of the whole bitmap is needed: the result is
// the same as reading every pixel from a copy made before the first write.
#include <cstring>

#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>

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

// The same for a layout whose pixels move as bytes, Size bytes each: forward, or backward
// from the last pixel of a row buffer (fromStep -Size), which never overlaps `to`.
template <std::size_t Size>
void MoveBytes(const std::uint8_t* __restrict from, std::ptrdiff_t fromStep,
               std::uint8_t* __restrict to, std::int32_t count) {
  if (fromStep > 0) {
    std::memcpy(to, from, count * Size);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    std::memcpy(to + i * Size, from - i * static_cast<std::ptrdiff_t>(Size), Size);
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

// Flip (upside down) or Mirror (left to right) of the area, through a one-row buffer.
bool TurnArea(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
              std::int32_t height, bool upsideDown) {
  if (!bitmap.ClipArea(x, y, width, height) || bitmap.IsCompressed() || !bitmap.IsValid()) {
    return false;
  }
  const std::int32_t step = PixelBytes(bitmap);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * step;
  ZoScratchBlock buffer(rowBytes);
  if (buffer.Bytes() == nullptr) return false;
  if (width == 0) return true;
  if (!upsideDown) {
    for (std::int32_t row = y; row < y + height; ++row) {
      std::uint8_t* pixels = bitmap.PixelAddress(x, row);
      std::memcpy(buffer.Bytes(), pixels, rowBytes);
      Move(bitmap, buffer.Bytes() + rowBytes - step, -step, pixels, width);
    }
    return true;
  }
  for (std::int32_t top = y, bottom = y + height - 1; top <= bottom; ++top, --bottom) {
    std::uint8_t* upper = bitmap.PixelAddress(x, top);
    std::uint8_t* lower = bitmap.PixelAddress(x, bottom);
    if (top == bottom) {
      if (!MovesAsBytes(bitmap)) MovePixels(bitmap, upper, step, upper, width);
      break;
    }
    std::memcpy(buffer.Bytes(), upper, rowBytes);
    Move(bitmap, lower, step, upper, width);
    Move(bitmap, buffer.Bytes(), step, lower, width);
  }
  return true;
}

}  // namespace

bool ZoBitmap::Flip(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                    std::int32_t areaHeight) {
  return TurnArea(*this, areaX, areaY, areaWidth, areaHeight, true);
}

bool ZoBitmap::Mirror(std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
                      std::int32_t areaHeight) {
  return TurnArea(*this, areaX, areaY, areaWidth, areaHeight, false);
}

}  // namespace picta
