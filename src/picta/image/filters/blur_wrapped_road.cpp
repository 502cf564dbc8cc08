// Blur with a wrapped window longer than the bitmap: each pixel of a line then counts `whole`
// or `whole + 1` times, and the sums come from the corners of a table of partial sums, at the
// same cost for a window of any size. A slice never holds the whole table: only the few lines
// of it that its pixels need, built by the same additions in the same order, so the results
// are those of the whole table to the last bit. Lines are rows of the table, or for bitmaps
// too short for rows to pay, its columns.
#include <picta/image/filters/blur_area.h>

#include <algorithm>

namespace picta::filters {
namespace {

struct ZoWrappedRange {
  std::uint64_t Whole;  // times every pixel of the line counts
  std::int64_t Start;   // first pixel that counts once more
  std::int64_t Extra;   // pixels that count once more, from Start on, wrapped
  // The table line where those Extra pixels end: Start + Extra, wrapped into 1 .. size.
  std::int64_t End(std::int64_t size) const {
    return Start + Extra > size ? Start + Extra - size : Start + Extra;
  }
};

ZoWrappedRange WrappedRange(std::int64_t centre, std::int64_t reach, std::int64_t size) {
  const std::uint64_t length = 2 * static_cast<std::uint64_t>(reach) + 1;
  return {length / static_cast<std::uint64_t>(size), Wrapped(centre - reach, size),
          static_cast<std::int64_t>(length % static_cast<std::uint64_t>(size))};
}

constexpr double kZeros[4] = {0.0, 0.0, 0.0, 0.0};

// The mean of the window of one pixel, from corner(y, x), the table's four channels at row y
// and column x (row 0 and column 0 hold zeros).
template <class Corner>
ZoPixel4 WrappedMean(const ZoWrappedRange& v, const ZoWrappedRange& h, std::int64_t height,
                     std::int64_t width, float scale, Corner corner) {
  // The sum over `rows` rows from y0 and `columns` columns from x0, both wrapped.
  const auto box = [&](std::int64_t y0, std::int64_t rows, std::int64_t x0, std::int64_t columns,
                       int ch) {
    double sum = 0.0;
    for (std::int64_t yBegin = y0, yLeft = rows; yLeft > 0;) {
      const std::int64_t yEnd = std::min(height, yBegin + yLeft);
      for (std::int64_t xBegin = x0, xLeft = columns; xLeft > 0;) {
        const std::int64_t xEnd = std::min(width, xBegin + xLeft);
        sum += corner(yEnd, xEnd)[ch] - corner(yBegin, xEnd)[ch] - corner(yEnd, xBegin)[ch] +
               corner(yBegin, xBegin)[ch];
        xLeft -= xEnd - xBegin;
        xBegin = 0;
      }
      yLeft -= yEnd - yBegin;
      yBegin = 0;
    }
    return sum;
  };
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
  return mean;
}

template <class Corner>
void WriteWrappedMean(ZoBlurArea& a, std::int64_t x, std::int64_t y, const ZoWrappedRange& v,
                      const ZoWrappedRange& h, float scale, Corner corner) {
  const ZoPixel4 mean = WrappedMean(v, h, a.Source->Height, a.Source->Width, scale, corner);
  WriteRowHDR(*a.Bitmap, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1, &mean);
}

// Row `Index` of the table, four channels per column 0 .. Width. Row r + 1 is row r plus the
// running sums along source row r.
struct ZoTableRow {
  double* Values;
  ZoPixel4* Read;  // one source row
  std::int64_t Index = 0;

  void Reset(std::int64_t width) {
    std::fill(Values, Values + 4 * (width + 1), 0.0);
    Index = 0;
  }
  void Next(const ZoBitmap& source) {
    const std::int64_t width = source.Width;
    ReadRowHDR(source, 0, static_cast<std::int32_t>(Index), static_cast<std::int32_t>(width),
               Read);
    double line[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::int64_t x = 0; x < width; ++x) {
      for (int ch = 0; ch < 4; ++ch) {
        line[ch] += Read[x][ch];
        Values[4 * (x + 1) + ch] = Values[4 * (x + 1) + ch] + line[ch];
      }
    }
    ++Index;
  }
  // Forward to row `index`, round through row 0 when it lies behind.
  void MoveTo(std::int64_t index, const ZoBitmap& source) {
    if (index < Index) Reset(source.Width);
    while (Index < index) Next(source);
  }
};

// Column `Index` of the table, four channels per row 0 .. Height, with the running sums along
// every source row up to it. Column c + 1 adds source column c to those sums and sums them
// down, as the table's rows are made.
struct ZoTableColumn {
  double* Values;
  double* Lines;  // running sums, four channels per source row
  std::int64_t Index = 0;

  void Reset(std::int64_t height) {
    std::fill(Values, Values + 4 * (height + 1), 0.0);
    std::fill(Lines, Lines + 4 * height, 0.0);
    Index = 0;
  }
  void Next(const ZoBitmap& source) {
    for (std::int64_t y = 0; y < source.Height; ++y) {
      ZoPixel4 p;
      ReadRowHDR(source, static_cast<std::int32_t>(Index), static_cast<std::int32_t>(y), 1, &p);
      for (int ch = 0; ch < 4; ++ch) {
        Lines[4 * y + ch] += p[ch];
        Values[4 * (y + 1) + ch] = Values[4 * y + ch] + Lines[4 * y + ch];
      }
    }
    ++Index;
  }
  void MoveTo(std::int64_t index, const ZoBitmap& source) {
    if (index < Index) Reset(source.Height);
    while (Index < index) Next(source);
  }
};

// The road for the source: columns when three table rows with a source row beside them would
// outweigh the whole bitmap.
struct ZoWrappedScratch {
  bool Columns;
  std::uint64_t Line;   // bytes of one table line, on whole cache lines
  std::uint64_t Extra;  // bytes of the source row, or of the running sums, beside each line
};

// The rows share one source row; every column has running sums of its own.
std::uint64_t SliceBytes(const ZoWrappedScratch& s) {
  return s.Columns ? 3 * (s.Line + s.Extra) : 3 * s.Line + s.Extra;
}

std::optional<ZoWrappedScratch> WrappedScratch(const ZoBitmap& source) {
  const auto width = static_cast<std::uint64_t>(source.Width);
  const auto height = static_cast<std::uint64_t>(source.Height);
  // Sides below 2^31 keep every sum of these far from overflowing.
  const auto row = LineBytes(4 * (width + 1), sizeof(double));
  const auto read = LineBytes(width, sizeof(ZoPixel4));
  const auto column = LineBytes(4 * (height + 1), sizeof(double));
  const auto lines = LineBytes(4 * height, sizeof(double));
  if (!row || !read || !column || !lines) return std::nullopt;
  const ZoWrappedScratch rows{false, *row, *read};
  const ZoWrappedScratch columns{true, *column, *lines};
  const bool rowsOutweigh = SliceBytes(rows) > static_cast<std::uint64_t>(source.NumPixelBytes());
  return rowsOutweigh && SliceBytes(columns) < SliceBytes(rows) ? columns : rows;
}

void WrappedRowsSlice(ZoBlurArea& a, const ZoWrappedScratch& s, std::uint8_t* block,
                      float scale) {
  const ZoBitmap& source = *a.Source;
  const std::int64_t width = source.Width;
  const std::int64_t height = source.Height;
  // Rows Start and End of the vertical range, and the last row.
  auto* read = reinterpret_cast<ZoPixel4*>(block + 3 * s.Line);
  ZoTableRow start{reinterpret_cast<double*>(block), read};
  ZoTableRow end{reinterpret_cast<double*>(block + s.Line), read};
  ZoTableRow bottom{reinterpret_cast<double*>(block + 2 * s.Line), read};
  const ZoWrappedRange first = WrappedRange(a.Y, a.Rows, height);
  start.Reset(width);
  end.Reset(width);
  bottom.Reset(width);
  // One pass down the table leaves a copy at each row the first output row needs.
  for (;; bottom.Next(source)) {
    if (bottom.Index == first.Start) {
      std::copy(bottom.Values, bottom.Values + 4 * (width + 1), start.Values);
      start.Index = bottom.Index;
    }
    if (bottom.Index == first.End(height)) {
      std::copy(bottom.Values, bottom.Values + 4 * (width + 1), end.Values);
      end.Index = bottom.Index;
    }
    if (bottom.Index == height) break;
  }
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    const ZoWrappedRange v = WrappedRange(y, a.Rows, height);
    start.MoveTo(v.Start, source);
    // Without pixels that count once more, no box reads that row.
    if (v.Extra > 0) end.MoveTo(v.End(height), source);
    const auto corner = [&](std::int64_t row, std::int64_t x) -> const double* {
      if (row == 0 || x == 0) return kZeros;
      const ZoTableRow& r = row == height ? bottom : row == start.Index ? start : end;
      return r.Values + 4 * x;
    };
    for (std::int64_t x = a.X; x < a.X + a.Width; ++x) {
      WriteWrappedMean(a, x, y, v, WrappedRange(x, a.Columns, width), scale, corner);
    }
  }
}

void WrappedColumnsSlice(ZoBlurArea& a, const ZoWrappedScratch& s, std::uint8_t* block,
                         float scale) {
  const ZoBitmap& source = *a.Source;
  const std::int64_t width = source.Width;
  const std::int64_t height = source.Height;
  const auto at = [&](int i) { return reinterpret_cast<double*>(block + i * s.Line); };
  const auto sums = [&](int i) {
    return reinterpret_cast<double*>(block + 3 * s.Line + i * s.Extra);
  };
  // Columns Start and End of the horizontal range, and the last column.
  ZoTableColumn start{at(0), sums(0)};
  ZoTableColumn end{at(1), sums(1)};
  ZoTableColumn right{at(2), sums(2)};
  right.Reset(height);
  right.MoveTo(width, source);
  start.Reset(height);
  end.Reset(height);
  for (std::int64_t x = a.X; x < a.X + a.Width; ++x) {
    const ZoWrappedRange h = WrappedRange(x, a.Columns, width);
    start.MoveTo(h.Start, source);
    if (h.Extra > 0) end.MoveTo(h.End(width), source);
    const auto corner = [&](std::int64_t y, std::int64_t column) -> const double* {
      if (y == 0 || column == 0) return kZeros;
      const ZoTableColumn& c = column == width ? right : column == start.Index ? start : end;
      return c.Values + 4 * y;
    };
    for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
      WriteWrappedMean(a, x, y, WrappedRange(y, a.Rows, height), h, scale, corner);
    }
  }
}

}  // namespace

std::optional<std::uint64_t> WrappedBlurScratch(const ZoBitmap& source) {
  const std::optional<ZoWrappedScratch> s = WrappedScratch(source);
  if (!s) return std::nullopt;
  return SliceBytes(*s);
}

std::int32_t WrappedBlurSlices(const ZoBitmap& source, std::int32_t slices,
                               std::uint64_t bytesPerSlice) {
  // Together the slices hold no more than the bitmap's own bytes, and one slice at least.
  const std::uint64_t fit = static_cast<std::uint64_t>(source.NumPixelBytes()) /
                            std::max<std::uint64_t>(bytesPerSlice, 1);
  return static_cast<std::int32_t>(
      std::clamp<std::uint64_t>(fit, 1, static_cast<std::uint64_t>(std::max(slices, 1))));
}

void WrappedBlurSlice(ZoBlurArea& a, void* scratch) {
  // Up to (2^32 - 1)^2, which still fits.
  const std::uint64_t count = (2 * static_cast<std::uint64_t>(a.Rows) + 1) *
                              (2 * static_cast<std::uint64_t>(a.Columns) + 1);
  const float scale = 1.0f / static_cast<float>(count);
  const ZoWrappedScratch s = *WrappedScratch(*a.Source);
  auto* block = static_cast<std::uint8_t*>(scratch);
  if (s.Columns) {
    WrappedColumnsSlice(a, s, block, scale);
  } else {
    WrappedRowsSlice(a, s, block, scale);
  }
}

}  // namespace picta::filters
