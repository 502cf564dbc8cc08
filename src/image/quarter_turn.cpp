// Quarter turns, on the calling thread, into a new block of exchanged size.
#include <algorithm>
#include <cstring>

#include "image/pixel_block.h"
#include "image/pixel_moves.h"

namespace picta {
namespace {

// Source and target are visited in square tiles so that both stay in the cache.
constexpr std::int32_t kTile = 64;

// Calls move(x, y, targetX, targetY) for every pixel of a width x height source, where the
// target pixel is (height - 1 - y, x) for a clockwise turn and (y, width - 1 - x) otherwise.
template <class Move>
void VisitQuarterTurn(std::int32_t width, std::int32_t height, bool clockwise, Move move) {
  for (std::int32_t ty = 0; ty < height; ty += kTile) {
    for (std::int32_t tx = 0; tx < width; tx += kTile) {
      const std::int32_t yEnd = std::min(ty + kTile, height);
      const std::int32_t xEnd = std::min(tx + kTile, width);
      for (std::int32_t y = ty; y < yEnd; ++y) {
        for (std::int32_t x = tx; x < xEnd; ++x) {
          if (clockwise) {
            move(x, y, height - 1 - y, x);
          } else {
            move(x, y, y, width - 1 - x);
          }
        }
      }
    }
  }
}

template <std::size_t Size>
void TurnBytes(const ZoBitmap& bitmap, ZoBitmap& block, bool clockwise) {
  VisitQuarterTurn(bitmap.Width, bitmap.Height, clockwise,
                   [&](std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY) {
                     std::memcpy(block.PixelAddress(toX, toY), bitmap.PixelAddress(x, y), Size);
                   });
}

bool QuarterTurn(ZoBitmap& bitmap, bool clockwise) {
  if (bitmap.IsCompressed()) return false;
  ZoBitmap block;
  if (!CreateBlockLike(block, bitmap, bitmap.Height, bitmap.Width)) return false;
  if (MovesAsBytes(bitmap) && PixelBytes(bitmap) == 4) {
    TurnBytes<4>(bitmap, block, clockwise);
  } else if (MovesAsBytes(bitmap)) {
    TurnBytes<16>(bitmap, block, clockwise);
  } else {
    VisitQuarterTurn(bitmap.Width, bitmap.Height, clockwise,
                     [&](std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY) {
                       MovePixel(bitmap, bitmap.PixelAddress(x, y), block,
                                 block.PixelAddress(toX, toY));
                     });
  }
  ReplacePixelBlock(bitmap, block);
  return true;
}

}  // namespace

bool ZoBitmap::RotateClockwise() { return QuarterTurn(*this, true); }

bool ZoBitmap::RotateAntiClockwise() { return QuarterTurn(*this, false); }

}  // namespace picta
