// Blur: the plain mean of a rectangular neighbourhood, with the results of a direct per-pixel
// sum. Byte layouts take running sums, HDR ones direct sums over rows of floats, and wrapped
// windows longer than the bitmap the corners of a table of partial sums, built a few lines at
// a time.
#include <algorithm>
#include <cstdint>

#include <picta/image/filters/blur_area.h>

namespace picta {

using filters::ZoBlurArea;

bool ZoBitmap::Blur(std::int32_t columns, std::int32_t rows, bool wrap, std::int32_t areaX,
                    std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight) || IsCompressed()) return false;
  // A negative size would sum no pixel at all.
  if (columns < 0 || rows < 0) return false;
  const ZoBitmap source(*this);
  if (!source.IsValid()) return false;
  // Without wrapping, a window reaching past every edge holds the same pixels as one that
  // reaches just to them.
  if (!wrap) {
    columns = std::min(columns, Width - 1);
    rows = std::min(rows, Height - 1);
  }
  const bool goesRound =
      wrap && (2 * std::int64_t{columns} + 1 > Width || 2 * std::int64_t{rows} + 1 > Height);
  ZoBlurArea record;
  record.Source = &source;
  record.Rows = rows;
  record.Columns = columns;
  record.Wrap = wrap;
  record.X = areaX;
  record.Width = areaWidth;
  // Running sums stay exact in doubles for windows below 2^21 pixels; larger ones, like HDR
  // bitmaps, are summed directly. Unsigned: a wrapped window may reach (2^32 - 1)^2 pixels.
  const bool floats =
      PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_HDR ||
      (2 * static_cast<std::uint64_t>(columns) + 1) * (2 * static_cast<std::uint64_t>(rows) + 1) >=
          std::uint64_t{1} << 21;
  const std::optional<std::uint64_t> bytes =
      goesRound ? filters::WrappedBlurScratch(source)
                : floats ? filters::FloatBlurScratch(record) : filters::ByteBlurScratch(record);
  if (!bytes) return false;
  // The running roads keep a window of rows per slice; tall windows take fewer slices.
  const std::int32_t count = NumOperationAreas(NumOperationThreads(), areaHeight);
  const std::int32_t slices =
      goesRound ? filters::WrappedBlurSlices(source, count, *bytes)
                : filters::SlicesForRows(count, filters::BlurRows(record).Slots, Height);
  auto areas =
      AllocateOperationAreas<ZoBlurArea>(slices, this, areaX, areaY, areaWidth, areaHeight);
  filters::ZoSliceScratch scratch;
  if (!areas || !scratch.Allocate(*bytes, areas.Count())) return false;
  ZoBlurArea& first = areas.First();
  first.Source = &source;
  first.Rows = rows;
  first.Columns = columns;
  first.Wrap = wrap;
  const ZoBlurArea* const records = areas.Records().data();
  RunOperationAreas(areas, [&](ZoBlurArea& area) {
    void* own = scratch.Slice(&area - records);
    if (goesRound) {
      filters::WrappedBlurSlice(area, own);
    } else if (floats) {
      filters::FloatBlurSlice(area, own);
    } else {
      filters::ByteBlurSlice(area, own);
    }
  });
  return true;
}

}  // namespace picta
