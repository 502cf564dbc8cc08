// Quarter turns, on the calling thread, into a new block of exchanged size.
#include <algorithm>
#include <cstring>

#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>

namespace picta {
namespace {

// Source and target are visited in square tiles so that both stay in the cache.
constexpr std::int32_t kTile = 64;

// Calls move(from, to) for every pixel of bitmap and its place in block: source pixel (x, y)
// goes to (height - 1 - y, x) for a clockwise turn and to (y, width - 1 - x) otherwise.
template <class Move>
void VisitQuarterTurn(const ZoBitmap& bitmap, ZoBitmap& block, bool clockwise, Move move) {
  const std::int32_t width = bitmap.Width;
  const std::int32_t height = bitmap.Height;
  const std::ptrdiff_t step = PixelBytes(bitmap);
  // Along a source row the target pixel moves down (clockwise) or up one row.
  const std::ptrdiff_t targetStep = (clockwise ? 1 : -1) * step * block.Width;
  for (std::int32_t ty = 0; ty < height; ty += kTile) {
    for (std::int32_t tx = 0; tx < width; tx += kTile) {
      const std::int32_t yEnd = std::min(ty + kTile, height);
      const std::int32_t columns = std::min(kTile, width - tx);
      for (std::int32_t y = ty; y < yEnd; ++y) {
        const std::uint8_t* from = bitmap.PixelAddress(tx, y);
        std::uint8_t* to = clockwise ? block.PixelAddress(height - 1 - y, tx)
                                     : block.PixelAddress(y, width - 1 - tx);
        for (std::int32_t i = 0; i < columns; ++i, from += step, to += targetStep) {
          move(from, to);
        }
      }
    }
  }
}

template <std::size_t Size>
void TurnBytes(const ZoBitmap& bitmap, ZoBitmap& block, bool clockwise) {
  VisitQuarterTurn(bitmap, block, clockwise, [](const std::uint8_t* from, std::uint8_t* to) {
    std::memcpy(to, from, Size);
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
    VisitQuarterTurn(bitmap, block, clockwise, [&](const std::uint8_t* from, std::uint8_t* to) {
      MovePixel(bitmap, from, block, to);
    });
  }
  ReplacePixelBlock(bitmap, block);
  return true;
}

}  // namespace

bool ZoBitmap::RotateClockwise() { return QuarterTurn(*this, true); }

bool ZoBitmap::RotateAntiClockwise() { return QuarterTurn(*this, false); }

}  // namespace picta
