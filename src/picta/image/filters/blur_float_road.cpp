// Blur of HDR bitmaps: each pixel's sum adds its neighbours in the order of a direct loop (rows
// outer, columns inner), so results are that loop's to the bit; the loop merely runs a tap at a
// time across a run of pixels, over rows of floats converted once.
#include <algorithm>
#include <cstdint>

#include <picta/image/filters/blur_area.h>

namespace picta::filters {
namespace {

// Pixels whose sums are built together; their sums stay in the first-level cache.
constexpr std::int64_t kRun = 256;

struct ZoFloatBlurScratch {
  ZoPixel4* Ring;
  std::int64_t* Keys;
  ZoPixel4* Sums;
  ZoPixel4* Means;
};

std::optional<ZoFloatBlurScratch> Layout(const ZoBlurRows& rows, void* block) {
  const auto ring = LineBytes(static_cast<std::uint64_t>(rows.Slots) *
                                  static_cast<std::uint64_t>(rows.Span),
                              sizeof(ZoPixel4));
  const auto keys = LineBytes(static_cast<std::uint64_t>(rows.Slots), sizeof(std::int64_t));
  if (!ring || !keys) return std::nullopt;
  auto* bytes = static_cast<std::uint8_t*>(block);
  return ZoFloatBlurScratch{reinterpret_cast<ZoPixel4*>(bytes),
                            reinterpret_cast<std::int64_t*>(bytes + *ring),
                            reinterpret_cast<ZoPixel4*>(bytes + *ring + *keys),
                            reinterpret_cast<ZoPixel4*>(bytes + *ring + *keys) + kRun};
}

}  // namespace

std::optional<std::uint64_t> FloatBlurScratch(const ZoBlurArea& a) {
  const ZoBlurRows rows = BlurRows(a);
  const auto ring = LineBytes(static_cast<std::uint64_t>(rows.Slots) *
                                  static_cast<std::uint64_t>(rows.Span),
                              sizeof(ZoPixel4));
  const auto keys = LineBytes(static_cast<std::uint64_t>(rows.Slots), sizeof(std::int64_t));
  if (!ring || !keys) return std::nullopt;
  return *ring + *keys + 2 * kRun * sizeof(ZoPixel4);
}

void FloatBlurSlice(ZoBlurArea& a, void* block) {
  const std::int64_t width = a.Source->Width;
  const std::int64_t height = a.Source->Height;
  const std::int64_t c = a.Columns;
  const ZoBlurRows rows = BlurRows(a);
  const ZoFloatBlurScratch s = *Layout(rows, block);
  std::fill(s.Keys, s.Keys + rows.Slots, INT64_MIN);
  const auto slotOf = [&](std::int64_t key) -> const ZoPixel4* {
    const std::int64_t slot = Wrapped(key, rows.Slots);
    ZoPixel4* row = s.Ring + slot * rows.Span;
    if (s.Keys[slot] != key) {
      FillBlurSlot(a, rows, a.Wrap ? Wrapped(key, height) : key, row,
                   [&](std::int32_t x, std::int32_t y, std::int32_t n, ZoPixel4* out) {
                     ReadRowHDR(*a.Source, x, y, n, out);
                   });
      s.Keys[slot] = key;
    }
    return row;
  };
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    const ZoBlurWindow window = BlurWindow(a, y);
    const std::int64_t rowCount = window.Bottom - window.Top + 1;
    for (std::int64_t x0 = a.X; x0 < a.X + a.Width; x0 += kRun) {
      const std::int64_t x1 = std::min<std::int64_t>(x0 + kRun, a.X + a.Width);
      std::fill(s.Sums, s.Sums + (x1 - x0), ZoPixel4{});
      for (std::int64_t sy = window.Top; sy <= window.Bottom; ++sy) {
        const ZoPixel4* row = slotOf(sy);
        for (std::int64_t j = -c; j <= c; ++j) {
          // Without wrapping, neighbours beyond an edge are left out.
          const std::int64_t from = a.Wrap ? x0 : std::max(x0, -j);
          const std::int64_t to = a.Wrap ? x1 : std::min(x1, width - j);
          const ZoPixel4* in = row + (from + j - rows.First);
          ZoPixel4* sums = s.Sums + (from - x0);
          for (std::int64_t i = 0; i < to - from; ++i) sums[i] += in[i];
        }
      }
      for (std::int64_t x = x0; x < x1; ++x) {
        s.Means[x - x0] =
            s.Sums[x - x0] * (1.0f / static_cast<float>(rowCount * BlurColumnCount(a, x)));
      }
      WriteRowHDR(*a.Bitmap, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y),
                  static_cast<std::int32_t>(x1 - x0), s.Means);
    }
  }
}

}  // namespace picta::filters
