// Blur with a wrapped window longer than the bitmap: each pixel of a line then counts `whole`
// or `whole + 1` times, and the sums come from a table of partial sums, at the same cost for
// a window of any size.
#include <picta/image/filters/blur_wrapped_road.h>

#include <algorithm>
#include <new>

namespace picta::filters {
namespace {

struct ZoWrappedRange {
  std::uint64_t Whole;  // times every pixel of the line counts
  std::int64_t Start;   // first pixel that counts once more
  std::int64_t Extra;   // pixels that count once more, from Start on, wrapped
};

ZoWrappedRange WrappedRange(std::int64_t centre, std::int64_t reach, std::int64_t size) {
  const std::uint64_t length = 2 * static_cast<std::uint64_t>(reach) + 1;
  return {length / static_cast<std::uint64_t>(size), Wrapped(centre - reach, size),
          static_cast<std::int64_t>(length % static_cast<std::uint64_t>(size))};
}

}  // namespace

bool ZoWrappedSums::Build(const ZoBitmap& source) {
  width_ = source.Width;
  height_ = source.Height;
  const auto cells =
      static_cast<std::uint64_t>(width_ + 1) * static_cast<std::uint64_t>(height_ + 1);
  table_.reset(new (std::nothrow) double[cells * 4]);
  std::unique_ptr<ZoPixel4[]> row(new (std::nothrow) ZoPixel4[static_cast<std::size_t>(width_)]);
  if (!table_ || !row) return false;
  std::fill(table_.get(), table_.get() + (width_ + 1) * 4, 0.0);
  for (std::int64_t y = 0; y < height_; ++y) {
    ReadRowHDR(source, 0, static_cast<std::int32_t>(y), static_cast<std::int32_t>(width_),
               row.get());
    const double* above = table_.get() + 4 * y * (width_ + 1);
    double* cell = table_.get() + 4 * (y + 1) * (width_ + 1);
    double line[4] = {0.0, 0.0, 0.0, 0.0};
    std::fill(cell, cell + 4, 0.0);
    for (std::int64_t x = 0; x < width_; ++x) {
      for (int ch = 0; ch < 4; ++ch) {
        line[ch] += row[static_cast<std::size_t>(x)][ch];
        cell[4 * (x + 1) + ch] = above[4 * (x + 1) + ch] + line[ch];
      }
    }
  }
  return true;
}

void WrappedBlurSlice(ZoBlurArea& a) {
  const std::int64_t width = a.Source->Width;
  const std::int64_t height = a.Source->Height;
  const double* table = a.Table;
  const auto corner = [&](std::int64_t y, std::int64_t x, int ch) {
    return table[4 * (y * (width + 1) + x) + ch];
  };
  // The sum over `rows` rows from y0 and `columns` columns from x0, both wrapped.
  const auto box = [&](std::int64_t y0, std::int64_t rows, std::int64_t x0, std::int64_t columns,
                       int ch) {
    double sum = 0.0;
    for (std::int64_t yBegin = y0, yLeft = rows; yLeft > 0;) {
      const std::int64_t yEnd = std::min(height, yBegin + yLeft);
      for (std::int64_t xBegin = x0, xLeft = columns; xLeft > 0;) {
        const std::int64_t xEnd = std::min(width, xBegin + xLeft);
        sum += corner(yEnd, xEnd, ch) - corner(yBegin, xEnd, ch) - corner(yEnd, xBegin, ch) +
               corner(yBegin, xBegin, ch);
        xLeft -= xEnd - xBegin;
        xBegin = 0;
      }
      yLeft -= yEnd - yBegin;
      yBegin = 0;
    }
    return sum;
  };
  // Up to (2^32 - 1)^2, which still fits.
  const std::uint64_t count = (2 * static_cast<std::uint64_t>(a.Rows) + 1) *
                              (2 * static_cast<std::uint64_t>(a.Columns) + 1);
  const float scale = 1.0f / static_cast<float>(count);
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    const ZoWrappedRange v = WrappedRange(y, a.Rows, height);
    for (std::int64_t x = a.X; x < a.X + a.Width; ++x) {
      const ZoWrappedRange h = WrappedRange(x, a.Columns, width);
      ZoPixel4 mean;
      for (int ch = 0; ch < 4; ++ch) {
        const double sum =
            static_cast<double>(v.Whole) * static_cast<double>(h.Whole) *
                box(0, height, 0, width, ch) +
            static_cast<double>(v.Whole) * box(0, height, h.Start, h.Extra, ch) +
            static_cast<double>(h.Whole) * box(v.Start, v.Extra, 0, width, ch) +
            box(v.Start, v.Extra, h.Start, h.Extra, ch);
        mean[ch] = static_cast<float>(sum) * scale;
      }
      WriteRowHDR(*a.Bitmap, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1,
                  &mean);
    }
  }
}

}  // namespace picta::filters
