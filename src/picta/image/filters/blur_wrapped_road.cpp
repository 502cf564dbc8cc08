// Blur with a wrapped window longer than the bitmap: each pixel of a line then counts `whole`
// or `whole + 1` times, and the sums come from the corners of a table of partial sums, at the
// same cost for a window of any size. A slice never holds the whole table: only the few lines
// of it that its pixels need, built by the same additions in the same order, so the results
// are those of the whole table to the last bit. Lines are rows of the table, or for bitmaps
// too short for rows to pay, its columns.
#include <picta/image/filters/blur_area.h>

#include <algorithm>
#include <type_traits>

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

// Row `Index` of the table, four channels per column 0 .. Width. Row r + 1 is row r plus the
// running sums along source row r.
struct ZoTableRow {
  double* Values;
  ZoPixel4* Read;  // one source row, shared by the rows of a slice
  std::int64_t Index = 0;

  // The table's rows run down the source's height.
  static std::int64_t Last(const ZoBitmap& source) { return source.Height; }
  void Reset(const ZoBitmap& source) {
    std::fill(Values, Values + 4 * (std::int64_t{source.Width} + 1), 0.0);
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
  void CopyFrom(const ZoTableRow& other, const ZoBitmap& source) {
    std::copy(other.Values, other.Values + 4 * (std::int64_t{source.Width} + 1), Values);
    Index = other.Index;
  }
  const double* At(std::int64_t x) const { return Values + 4 * x; }
};

// Column `Index` of the table, four channels per row 0 .. Height, with the running sums along
// every source row up to it. Column c + 1 adds source column c to those sums and sums them
// down, as the table's rows are made.
struct ZoTableColumn {
  double* Values;
  double* Lines;  // running sums, four channels per source row
  std::int64_t Index = 0;

  static std::int64_t Last(const ZoBitmap& source) { return source.Width; }
  void Reset(const ZoBitmap& source) {
    std::fill(Values, Values + 4 * (std::int64_t{source.Height} + 1), 0.0);
    std::fill(Lines, Lines + 4 * std::int64_t{source.Height}, 0.0);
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
  void CopyFrom(const ZoTableColumn& other, const ZoBitmap& source) {
    const std::int64_t height = source.Height;
    std::copy(other.Values, other.Values + 4 * (height + 1), Values);
    std::copy(other.Lines, other.Lines + 4 * height, Lines);
    Index = other.Index;
  }
  const double* At(std::int64_t y) const { return Values + 4 * y; }
};

// Forward to line `index`, round through line 0 when it lies behind.
template <class Line>
void MoveTo(Line& line, std::int64_t index, const ZoBitmap& source) {
  if (index < line.Index) line.Reset(source);
  while (line.Index < index) line.Next(source);
}

// The lines Start and End of the range of the slice's first output line, and the table's last
// line: one pass along the table leaves a copy at each.
template <class Line>
void StartLines(Line& start, Line& end, Line& last, const ZoWrappedRange& first,
                const ZoBitmap& source) {
  const std::int64_t size = Line::Last(source);
  start.Reset(source);
  end.Reset(source);
  for (last.Reset(source);; last.Next(source)) {
    if (last.Index == first.Start) start.CopyFrom(last, source);
    if (first.Extra > 0 && last.Index == first.End(size)) end.CopyFrom(last, source);
    if (last.Index == size) break;
  }
}

// The slice line by line along the table's lines, rows or columns: for each, the corners of
// every output pixel on it come from the lines Start and End of its range, the last line, and
// line 0.
template <class Line>
void WrappedLines(ZoBlurArea& a, Line& start, Line& end, Line& last, float scale) {
  const ZoBitmap& source = *a.Source;
  constexpr bool rows = std::is_same_v<Line, ZoTableRow>;
  const std::int64_t size = Line::Last(source);
  const std::int64_t reach = rows ? a.Rows : a.Columns;
  const std::int64_t from = rows ? a.Y : a.X;
  const std::int64_t to = from + (rows ? a.Height : a.Width);
  const std::int64_t acrossFrom = rows ? a.X : a.Y;
  const std::int64_t acrossTo = acrossFrom + (rows ? a.Width : a.Height);
  StartLines(start, end, last, WrappedRange(from, reach, size), source);
  for (std::int64_t i = from; i < to; ++i) {
    const ZoWrappedRange along = WrappedRange(i, reach, size);
    MoveTo(start, along.Start, source);
    // Without pixels that count once more, no box reads that line.
    if (along.Extra > 0) MoveTo(end, along.End(size), source);
    const auto corner = [&](std::int64_t y, std::int64_t x) -> const double* {
      if (y == 0 || x == 0) return kZeros;
      const std::int64_t index = rows ? y : x;
      const Line& line = index == size ? last : index == start.Index ? start : end;
      return line.At(rows ? x : y);
    };
    for (std::int64_t j = acrossFrom; j < acrossTo; ++j) {
      const std::int64_t x = rows ? j : i;
      const std::int64_t y = rows ? i : j;
      const ZoPixel4 mean = WrappedMean(WrappedRange(y, a.Rows, source.Height),
                                        WrappedRange(x, a.Columns, source.Width),
                                        source.Height, source.Width, scale, corner);
      WriteRowHDR(*a.Bitmap, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1,
                  &mean);
    }
  }
}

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
  const auto values = [&](int i) { return reinterpret_cast<double*>(block + i * s.Line); };
  if (s.Columns) {
    const auto sums = [&](int i) {
      return reinterpret_cast<double*>(block + 3 * s.Line + i * s.Extra);
    };
    ZoTableColumn start{values(0), sums(0)}, end{values(1), sums(1)}, last{values(2), sums(2)};
    WrappedLines(a, start, end, last, scale);
  } else {
    auto* read = reinterpret_cast<ZoPixel4*>(block + 3 * s.Line);
    ZoTableRow start{values(0), read}, end{values(1), read}, last{values(2), read};
    WrappedLines(a, start, end, last, scale);
  }
}

}  // namespace picta::filters
