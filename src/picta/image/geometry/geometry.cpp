// Cropping, copying between bitmaps, canvas changes and the area-copy constructor. Crop and
// Copy share one sliced row copier.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <picta/core/core_allocator.h>
#include <picta/image/operation_area.h>
#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>

namespace picta {
namespace {

// Rows of the area (in Source) go to Bitmap, the area's top-left at (TargetX, TargetY).
struct ZoCopyArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  std::int32_t TargetX = 0;
  std::int32_t TargetY = 0;
  bool Bytes = false;
};

void CopySlice(ZoCopyArea& area) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& target = *area.Bitmap;
  const std::int32_t sourceStep = PixelBytes(source);
  const std::int32_t targetStep = PixelBytes(target);
  for (std::int32_t s = area.Y; s < area.Y + area.Height; ++s) {
    const std::uint8_t* from = source.PixelAddress(area.X, s);
    std::uint8_t* to = target.PixelAddress(area.TargetX, area.TargetY + (s - area.AreaY));
    if (area.Bytes) {
      std::memcpy(to, from, static_cast<std::size_t>(area.Width) * sourceStep);
      continue;
    }
    for (std::int32_t i = 0; i < area.Width; ++i, from += sourceStep, to += targetStep) {
      MovePixel(source, from, target, to);
    }
  }
}

// The area must lie in source and, placed at (targetX, targetY), in target. False only when
// the slice records cannot be allocated.
bool CopyRows(const ZoBitmap& source, ZoBitmap& target, std::int32_t areaX, std::int32_t areaY,
              std::int32_t areaWidth, std::int32_t areaHeight, std::int32_t targetX,
              std::int32_t targetY, bool bytes) {
  auto areas =
      AllocateOperationAreas<ZoCopyArea>(NumOperationAreas(NumOperationThreads(), areaHeight),
                                         &target, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  ZoCopyArea& first = areas.First();
  first.Source = &source;
  first.TargetX = targetX;
  first.TargetY = targetY;
  first.Bytes = bytes;
  RunOperationAreas(areas, CopySlice);
  return true;
}

// Puts the bitmap's pixels on a fresh transparent black canvas of width x height: the area
// at (sourceX, sourceY) of the old pixels goes to (targetX, targetY). A DXT bitmap stays as
// it is; any failure leaves the bitmap as it was.
bool MoveToCanvas(ZoBitmap& bitmap, std::int64_t width, std::int64_t height, std::int32_t targetX,
                  std::int32_t targetY, std::int32_t sourceX, std::int32_t sourceY) {
  if (width > INT32_MAX || height > INT32_MAX) return false;
  ZoBitmap old(bitmap);
  if (!old.IsValid()) return false;
  if (bitmap.IsCompressed()) return true;
  const auto w = static_cast<std::int32_t>(width);
  const auto h = static_cast<std::int32_t>(height);
  if (!bitmap.Fill(ZoBitmap::ZoRGBA(), w, h)) return false;
  if (!old.Copy(bitmap, targetX, targetY, sourceX, sourceY, w, h)) {
    ReplacePixelBlock(bitmap, old);
    return false;
  }
  return true;
}

std::int64_t Magnitude(std::int32_t value) { return std::abs(static_cast<std::int64_t>(value)); }

// Copies whole 4 x 4 blocks of rhs, from block (x / 4, y / 4) on, into the DXT bitmap copy,
// whose size is a multiple of 4; blocks that rhs does not have are zero.
void CopyDxtBlocks(ZoBitmap& copy, const ZoBitmap& rhs, std::int32_t x, std::int32_t y) {
  const std::int64_t blockBytes =
      copy.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_DXT1 ? 8 : 16;
  const std::int64_t sourceStride = 4 * rhs.NumPixelBytes(-1, 1, -1);
  const std::int64_t targetStride = 4 * copy.NumPixelBytes(-1, 1, -1);
  const std::int64_t sourceBytes = rhs.NumPixelBytes();
  const std::int64_t firstColumn = std::max(x, 0) / 4;
  const std::int64_t firstRow = std::max(y, 0) / 4;
  const std::int64_t columns = std::min<std::int64_t>(copy.Width / 4, rhs.Width / 4 - firstColumn);
  std::int64_t rows = std::min<std::int64_t>(copy.Height / 4, rhs.Height / 4 - firstRow);
  if (columns > 0 && rows > 0) {
    // Never past the end of rhs's block, whatever its row size says.
    const std::int64_t rowEnd = (firstColumn + columns) * blockBytes;
    rows = std::min(
        rows, sourceBytes < rowEnd ? 0 : (sourceBytes - rowEnd) / sourceStride + 1 - firstRow);
  }
  if (columns < copy.Width / 4 || rows < copy.Height / 4) {
    std::memset(copy.Pixels, 0, static_cast<std::size_t>(copy.NumPixelBytes()));
  }
  for (std::int64_t r = 0; columns > 0 && r < rows; ++r) {
    std::memcpy(copy.Pixels + r * targetStride,
                rhs.Pixels + (firstRow + r) * sourceStride + firstColumn * blockBytes,
                static_cast<std::size_t>(columns * blockBytes));
  }
}

}  // namespace

bool ZoBitmap::Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (x == 0 && y == 0 && width == Width && height == Height) return true;
  if (IsCompressed() || x < 0 || x >= Width || y < 0 || y >= Height || width < 0 || height < 0) {
    return false;
  }
  width = std::min(width, Width - x);
  height = std::min(height, Height - y);
  ZoBitmap block;
  if (!CreateBlockLike(block, *this, width, height)) return false;
  if (!CopyRows(*this, block, x, y, width, height, 0, 0, true)) return false;
  ReplacePixelBlock(*this, block);
  return true;
}

bool ZoBitmap::Copy(ZoBitmap& destination, std::int32_t x, std::int32_t y, std::int32_t areaX,
                    std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) const {
  // Slices would read rows that other slices are writing.
  if (&destination == this) return false;
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed()) return false;
  if (x < 0 || y < 0 || x >= destination.Width || y >= destination.Height) return false;
  areaWidth = std::min(areaWidth, destination.Width - x);
  areaHeight = std::min(areaHeight, destination.Height - y);
  // A DXT destination ignores per-pixel writes.
  if (destination.IsCompressed()) return true;
  return CopyRows(*this, destination, areaX, areaY, areaWidth, areaHeight, x, y,
                  SameLayout(*this, destination));
}

bool ZoBitmap::Fill(const ZoRGBA& colour, std::int32_t width, std::int32_t height) {
  if (!IsValid() || IsCompressed() || width < 0 || height < 0) return false;
  if (width != Width || height != Height) {
    const std::int64_t bytes = NumPixelBytes(width, height, -1);
    if (bytes < 0) return false;
    auto* pixels = static_cast<std::uint8_t*>(core_malloc(static_cast<std::uint64_t>(bytes), 16));
    if (pixels == nullptr) return false;
    ReplacePixelBlock(*this, pixels, width, height);
  }
  const auto bytes = static_cast<std::size_t>(NumPixelBytes());
  const auto step = static_cast<std::size_t>(PixelBytes(*this));
  if (bytes < step || step == 0) return true;
  // One pixel written through the accessors, then its bytes repeated by doubling copies.
  Pixel(0, 0, colour);
  for (std::size_t done = step; done < bytes;) {
    const std::size_t n = std::min(done, bytes - done);
    std::memcpy(Pixels + done, Pixels, n);
    done += n;
  }
  return true;
}

bool ZoBitmap::Expand(std::int32_t horizontalPixels, std::int32_t verticalPixels) {
  const std::int64_t width = Width + Magnitude(horizontalPixels);
  const std::int64_t height = Height + Magnitude(verticalPixels);
  // A size that fits rules out INT32_MIN, which the offsets below could not negate.
  if (width > INT32_MAX || height > INT32_MAX) return false;
  return MoveToCanvas(*this, width, height, horizontalPixels < 0 ? -horizontalPixels : 0,
                      verticalPixels < 0 ? -verticalPixels : 0, 0, 0);
}

bool ZoBitmap::Contract(std::int32_t horizontalPixels, std::int32_t verticalPixels) {
  if (Magnitude(horizontalPixels) >= Width || Magnitude(verticalPixels) >= Height) return false;
  return MoveToCanvas(
      *this, Width - Magnitude(horizontalPixels), Height - Magnitude(verticalPixels), 0, 0,
      horizontalPixels < 0 ? -horizontalPixels : 0, verticalPixels < 0 ? -verticalPixels : 0);
}

ZoBitmap::ZoBitmap(const ZoBitmap& rhs, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) {
  if (!CopyLayout(*this, rhs)) return;
  if (width < 0 || height < 0 || !rhs.IsValid()) {
    Destroy();
    return;
  }
  if (IsCompressed()) {
    width -= width % 4;
    height -= height % 4;
  }
  Width = width;
  Height = height;
  const std::int64_t bytes = NumPixelBytes();
  if (bytes >= 0)
    Pixels = static_cast<std::uint8_t*>(core_malloc(static_cast<std::uint64_t>(bytes), 16));
  if (Pixels == nullptr) {
    Destroy();
    return;
  }
  if (IsCompressed()) {
    CopyDxtBlocks(*this, rhs, x, y);
    return;
  }
  std::int32_t coveredX = x, coveredY = y, coveredWidth = width, coveredHeight = height;
  const bool inside = rhs.ClipArea(coveredX, coveredY, coveredWidth, coveredHeight);
  // What rhs does not cover is zero rather than whatever the allocator left there.
  if (!inside || coveredWidth < width || coveredHeight < height) {
    std::memset(Pixels, 0, static_cast<std::size_t>(bytes));
  }
  if (inside && width > 0 && height > 0 && !rhs.Copy(*this, 0, 0, x, y, width, height)) Destroy();
}

}  // namespace picta
