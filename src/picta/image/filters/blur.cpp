// Blur: the plain mean of a rectangular neighbourhood, summed directly for every pixel.
#include <algorithm>
#include <cstdint>

#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

struct ZoBlurArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  std::int32_t Rows = 0;
  std::int32_t Columns = 0;
  bool Wrap = false;
};

// Coordinates are 64-bit so that a neighbourhood of any size cannot overflow them.
std::int64_t Wrapped(std::int64_t value, std::int64_t size) {
  const std::int64_t r = value % size;
  return r < 0 ? r + size : r;
}

void BlurSlice(ZoBlurArea& area) {
  const ZoBitmap& source = *area.Source;
  const std::int64_t width = source.Width;
  const std::int64_t height = source.Height;
  for (std::int64_t y = area.Y; y < area.Y + area.Height; ++y) {
    for (std::int64_t x = area.X; x < area.X + area.Width; ++x) {
      // Without wrapping, the neighbours beyond an edge add nothing, so the loops skip them.
      const std::int64_t top = area.Wrap ? -area.Rows : std::max<std::int64_t>(-area.Rows, -y);
      const std::int64_t bottom =
          area.Wrap ? area.Rows : std::min<std::int64_t>(area.Rows, height - 1 - y);
      const std::int64_t left =
          area.Wrap ? -area.Columns : std::max<std::int64_t>(-area.Columns, -x);
      const std::int64_t right =
          area.Wrap ? area.Columns : std::min<std::int64_t>(area.Columns, width - 1 - x);
      ZoRGBAHDR sum(0.0f, 0.0f, 0.0f, 0.0f);
      std::int64_t count = 0;
      for (std::int64_t i = top; i <= bottom; ++i) {
        const auto sy = static_cast<std::int32_t>(area.Wrap ? Wrapped(y + i, height) : y + i);
        for (std::int64_t j = left; j <= right; ++j) {
          const auto sx = static_cast<std::int32_t>(area.Wrap ? Wrapped(x + j, width) : x + j);
          const ZoRGBAHDR c = source.PixelHDR(sx, sy);
          sum.Red += c.Red;
          sum.Green += c.Green;
          sum.Blue += c.Blue;
          sum.Alpha += c.Alpha;
          ++count;
        }
      }
      area.Bitmap->PixelHDR(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                            sum * (1.0f / static_cast<float>(count)));
    }
  }
}

}  // namespace

bool ZoBitmap::Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX,
                    std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed()) return false;
  // A negative size would sum no pixel at all.
  if (columns < 0 || rows < 0) return false;
  const ZoBitmap source(*this);
  if (!source.IsValid()) return false;
  auto areas =
      AllocateOperationAreas<ZoBlurArea>(NumOperationAreas(NumOperationThreads(), areaHeight), this,
                                         areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  ZoBlurArea& first = areas.First();
  first.Source = &source;
  first.Rows = rows;
  first.Columns = columns;
  first.Wrap = wrap;
  RunOperationAreas(areas, BlurSlice);
  return true;
}

}  // namespace picta
