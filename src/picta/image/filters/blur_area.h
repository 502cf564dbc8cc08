// The slice record of Blur and the rows each of its kernels keeps, shared by its roads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include <picta/image/filters/filter_rows.h>
#include <picta/image/operation_area.h>

namespace picta::filters {

struct ZoBlurArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  std::int32_t Rows = 0;
  std::int32_t Columns = 0;
  bool Wrap = false;
};

// The source rows one slice keeps: a ring of Slots rows, each holding the columns First ..
// First + Span - 1 (wrapped into the bitmap when wrapping). Without wrapping a slot is keyed by
// its source row, with it by the unwrapped row.
struct ZoBlurRows {
  std::int64_t Slots;
  std::int64_t First;
  std::int64_t Span;
};

inline ZoBlurRows BlurRows(const ZoBlurArea& a) {
  if (a.Wrap) {
    return {2 * std::int64_t{a.Rows} + 1, std::int64_t{a.X} - a.Columns,
            std::int64_t{a.Width} + 2 * std::int64_t{a.Columns}};
  }
  const std::int64_t first = std::max<std::int64_t>(0, std::int64_t{a.X} - a.Columns);
  const std::int64_t last =
      std::min<std::int64_t>(a.Source->Width, std::int64_t{a.X} + a.Width + a.Columns);
  return {std::min<std::int64_t>(2 * std::int64_t{a.Rows} + 1, a.Source->Height), first,
          last - first};
}

// Rows of the window of output row y: top .. bottom, clipped to the bitmap unless wrapping.
struct ZoBlurWindow {
  std::int64_t Top;
  std::int64_t Bottom;
};

inline ZoBlurWindow BlurWindow(const ZoBlurArea& a, std::int64_t y) {
  if (a.Wrap) return {y - a.Rows, y + a.Rows};
  return {std::max<std::int64_t>(0, y - a.Rows),
          std::min<std::int64_t>(a.Source->Height - 1, y + a.Rows)};
}

// Columns of the window of output column x that lie in the bitmap (all when wrapping).
inline std::int64_t BlurColumnCount(const ZoBlurArea& a, std::int64_t x) {
  if (a.Wrap) return 2 * std::int64_t{a.Columns} + 1;
  return std::min<std::int64_t>(a.Source->Width - 1, x + a.Columns) -
         std::max<std::int64_t>(0, x - a.Columns) + 1;
}

// Copies source row `row` into a slot from column rows.First on, wrapped when wrapping, with
// read(x, y, count, out) converting one run of the source row.
template <class Read, class Pixel>
void FillBlurSlot(const ZoBlurArea& a, const ZoBlurRows& rows, std::int64_t row, Pixel* slot,
                  Read read) {
  const std::int64_t width = a.Source->Width;
  if (!a.Wrap) {
    read(static_cast<std::int32_t>(rows.First), static_cast<std::int32_t>(row),
         static_cast<std::int32_t>(rows.Span), slot);
    return;
  }
  for (std::int64_t done = 0; done < rows.Span;) {
    const std::int64_t column = Wrapped(rows.First + done, width);
    const std::int64_t run = std::min<std::int64_t>(width - column, rows.Span - done);
    read(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row),
         static_cast<std::int32_t>(run), slot + done);
    done += run;
  }
}

// Scratch of one slice of each road, and the kernels over it.
std::optional<std::uint64_t> FloatBlurScratch(const ZoBlurArea& a);
void FloatBlurSlice(ZoBlurArea& a, void* scratch);
std::optional<std::uint64_t> ByteBlurScratch(const ZoBlurArea& a);
void ByteBlurSlice(ZoBlurArea& a, void* scratch);
// Wrapped windows that go round the bitmap: the scratch of one slice depends on the source
// alone, and the slices are limited so that together they hold no more than its pixel block.
std::optional<std::uint64_t> WrappedBlurScratch(const ZoBitmap& source);
std::int32_t WrappedBlurSlices(const ZoBitmap& source, std::int32_t slices,
                               std::uint64_t bytesPerSlice);
void WrappedBlurSlice(ZoBlurArea& a, void* scratch);

}  // namespace picta::filters
