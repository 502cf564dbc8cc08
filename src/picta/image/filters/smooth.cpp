// Smooth: a radial, tent-weighted mean that can spare edges by comparing the luminance of each
// neighbour with that of the centre (smooth_edges.cpp). Each pixel's sums add its taps in kernel
// order, as a direct per-pixel loop does, so results are that loop's to the bit; the kernel
// merely runs the loop a tap at a time across a run of pixels, over rows converted once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/filters/filter_rows.h>
#include <picta/image/filters/smooth_area.h>
#include <picta/image/filters/smooth_edges.h>
#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using filters::ZoPixel4;

// Pixels whose sums are built together; their sums stay in the first-level cache.
constexpr std::int64_t kRun = 256;
// Taps added together per pass over a run.
constexpr std::size_t kGroup = 16;

// The taps of the kernel: every offset of the (2k + 1) x (2k + 1) square, x outer and y inner,
// so that the middle tap is (0, 0).
class ZoSmoothKernel {
 public:
  // False when the tables cannot be allocated. Offsets of reach or more are left out: they
  // never land on a pixel that may count.
  bool Build(float smoothRatio, std::int64_t reach) {
    const float d = 2.0f * smoothRatio;
    const float radius = d + 1.0f;
    const float ceiling = std::ceil(d);
    k_ = ceiling >= static_cast<float>(reach) ? reach - 1 : static_cast<std::int64_t>(ceiling);
    const auto side = static_cast<std::uint64_t>(2 * k_ + 1);
    const auto taps = basalt::CheckedMultiply(side, side);
    if (!taps || *taps > SIZE_MAX / sizeof(float)) return false;
    count_ = static_cast<std::size_t>(*taps);
    weights_.reset(new (std::nothrow) float[count_]);
    xOffsets_.reset(new (std::nothrow) std::int32_t[count_]);
    yOffsets_.reset(new (std::nothrow) std::int32_t[count_]);
    if (!weights_ || !xOffsets_ || !yOffsets_) return false;
    std::size_t tap = 0;
    for (std::int64_t dx = -k_; dx <= k_; ++dx) {
      for (std::int64_t dy = -k_; dy <= k_; ++dy, ++tap) {
        xOffsets_[tap] = static_cast<std::int32_t>(dx);
        yOffsets_[tap] = static_cast<std::int32_t>(dy);
        weights_[tap] = Weight(dx, dy, radius);
      }
    }
    return true;
  }

  void Share(ZoSmoothArea& area) const {
    area.Reach = static_cast<std::int32_t>(k_);
    area.TapCount = count_;
    area.Weights = weights_.get();
    area.XOffsets = xOffsets_.get();
    area.YOffsets = yOffsets_.get();
  }

 private:
  static float Weight(std::int64_t dx, std::int64_t dy, float radius) {
    if (dx == 0 && dy == 0) return 1.0f;
    const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    if (r >= radius) return 0.0f;
    const float w = 1.0f - r / radius;
    // The last pixel inside the radius fades out with the part of it that is covered.
    return radius - r < 1.0f ? w * (radius - r) : w;
  }

  std::int64_t k_ = 0;
  std::size_t count_ = 0;
  std::unique_ptr<float[]> weights_;
  std::unique_ptr<std::int32_t[]> xOffsets_;
  std::unique_ptr<std::int32_t[]> yOffsets_;
};

// The rows one slice keeps: a ring of Slots rows keyed by source row, each holding the columns
// First .. First + Span - 1. Taps count inside Bounds: the bitmap.
struct ZoSmoothRows {
  std::int64_t Slots;
  std::int64_t First;
  std::int64_t Span;
  std::int64_t Left, Top, Right, Bottom;  // Bounds, the right and bottom ends exclusive
};

ZoSmoothRows SmoothRows(const ZoSmoothArea& a) {
  ZoSmoothRows rows{};
  rows.Right = a.Source->Width;
  rows.Bottom = a.Source->Height;
  rows.First = std::max<std::int64_t>(rows.Left, std::int64_t{a.AreaX} - a.Reach);
  rows.Span =
      std::min<std::int64_t>(rows.Right, std::int64_t{a.AreaX} + a.AreaWidth + a.Reach) - rows.First;
  rows.Slots = std::min<std::int64_t>(2 * std::int64_t{a.Reach} + 1, rows.Bottom - rows.Top);
  return rows;
}

struct ZoSmoothScratch {
  ZoPixel4* Colours;  // the ring's colours
  std::int64_t* Keys;
  ZoPixel4* Sums;
  float* Totals;
  ZoPixel4* Means;
};

struct ZoSmoothSizes {
  std::uint64_t Colours, Keys, Run;
};

std::optional<ZoSmoothSizes> SmoothSizes(const ZoSmoothArea& a) {
  const ZoSmoothRows rows = SmoothRows(a);
  const auto cells = basalt::CheckedMultiply(static_cast<std::uint64_t>(rows.Slots),
                                             static_cast<std::uint64_t>(rows.Span));
  if (!cells) return std::nullopt;
  const auto colours = filters::LineBytes(*cells, sizeof(ZoPixel4));
  const auto keys = filters::LineBytes(static_cast<std::uint64_t>(rows.Slots), sizeof(std::int64_t));
  if (!colours || !keys) return std::nullopt;
  return ZoSmoothSizes{*colours, *keys,
                       kRun * (2 * sizeof(ZoPixel4) + sizeof(float))};
}

ZoSmoothScratch SmoothScratch(const ZoSmoothSizes& sizes, void* block) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  ZoSmoothScratch s{};
  s.Colours = reinterpret_cast<ZoPixel4*>(bytes);
  s.Keys = reinterpret_cast<std::int64_t*>(bytes + sizes.Colours);
  s.Sums = reinterpret_cast<ZoPixel4*>(bytes + sizes.Colours + sizes.Keys);
  s.Means = s.Sums + kRun;
  s.Totals = reinterpret_cast<float*>(s.Means + kRun);
  return s;
}

// The weight total of pixel (x, y): the weights of the taps inside the
// bitmap, added in kernel order.
float TapTotal(const ZoSmoothArea& a, const ZoSmoothRows& rows, std::int64_t x, std::int64_t y) {
  float total = 0.0f;
  for (std::size_t tap = 0; tap < a.TapCount; ++tap) {
    const std::int64_t sx = x + a.XOffsets[tap];
    const std::int64_t sy = y + a.YOffsets[tap];
    if (sx < rows.Left || sx >= rows.Right || sy < rows.Top || sy >= rows.Bottom) continue;
    total += a.Weights[tap];
  }
  return total;
}

void SmoothSlice(ZoSmoothArea& a, const ZoSmoothSizes& sizes, void* block) {
  const ZoSmoothRows rows = SmoothRows(a);
  const ZoSmoothScratch s = SmoothScratch(sizes, block);
  const std::int64_t k = a.Reach;
  std::fill(s.Keys, s.Keys + rows.Slots, INT64_MIN);
  // The slot of source row `row`, as PixelHDR reads the kept columns, filled when it holds
  // another row.
  const auto slot = [&](std::int64_t row) {
    const std::int64_t i = filters::Wrapped(row, rows.Slots);
    if (s.Keys[i] != row) {
      filters::ReadRowHDR(*a.Source, static_cast<std::int32_t>(rows.First),
                          static_cast<std::int32_t>(row), static_cast<std::int32_t>(rows.Span),
                          s.Colours + i * rows.Span);
      s.Keys[i] = row;
    }
    return i * rows.Span - rows.First;
  };
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    if (a.Bitmap->Cancelled.load(std::memory_order_relaxed)) return;
    for (std::int64_t x0 = a.X; x0 < a.X + a.Width; x0 += kRun) {
      const std::int64_t x1 = std::min<std::int64_t>(x0 + kRun, a.X + a.Width);
      const std::int64_t run = x1 - x0;
      std::fill(s.Sums, s.Sums + run, ZoPixel4{});
      // Taps of one column (one dx, kernel order) are added together while each pixel's sums
      // stay in registers; the order of the additions is the kernel's.
      for (std::size_t group = 0; group < a.TapCount;) {
        const std::int64_t dx = a.XOffsets[group];
        std::size_t end = group;
        while (end < a.TapCount && end - group < kGroup && a.XOffsets[end] == dx) ++end;
        const std::int64_t from = std::max(x0, rows.Left - dx);
        const std::int64_t to = std::min(x1, rows.Right - dx);
        const ZoPixel4* colours[kGroup];
        float weights[kGroup];
        std::size_t taps = 0;
        for (std::size_t tap = group; tap < end && from < to; ++tap) {
          const float w = a.Weights[tap];
          if (w == 0.0f && a.SkipZeroWeights) continue;
          const std::int64_t sy = y + a.YOffsets[tap];
          if (sy < rows.Top || sy >= rows.Bottom) continue;
          colours[taps] = s.Colours + slot(sy) + dx;
          weights[taps] = w;
          ++taps;
        }
        group = end;
        ZoPixel4* sums = s.Sums - x0;
        for (std::int64_t x = from; x < to; ++x) {
          ZoPixel4 sum = sums[x];
          for (std::size_t t = 0; t < taps; ++t) sum += colours[t][x] * weights[t];
          sums[x] = sum;
        }
      }
      // Away from the left and right edges every pixel of a row has the same taps inside.
      float inner = -1.0f;
      for (std::int64_t x = x0; x < x1; ++x) {
        const bool edge = x - k < rows.Left || x + k >= rows.Right;
        if (edge) {
          s.Totals[x - x0] = TapTotal(a, rows, x, y);
        } else {
          if (inner < 0.0f) inner = TapTotal(a, rows, x, y);
          s.Totals[x - x0] = inner;
        }
      }
      for (std::int64_t i = 0; i < run; ++i) s.Means[i] = s.Sums[i] * (1.0f / s.Totals[i]);
      filters::WriteRowHDR(*a.Bitmap, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y),
                           static_cast<std::int32_t>(run), s.Means);
    }
  }
}

}  // namespace

bool ZoBitmap::Smooth(float smoothRatio, float preserveEdgesRatio, std::int32_t areaX,
                      std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  // Also a NaN ratio changes nothing.
  if (!(smoothRatio >= kByteToFloat)) return true;
  if (IsCompressed()) return false;
  const ZoBitmap source(*this);
  if (!source.IsValid()) return false;
  ZoSmoothKernel kernel;
  if (!kernel.Build(smoothRatio, std::max({Width, Height, 1}))) return false;
  ZoSmoothArea record;
  record.Source = &source;
  record.AreaX = areaX;
  record.AreaY = areaY;
  record.AreaWidth = areaWidth;
  record.AreaHeight = areaHeight;
  record.PreserveEdges = preserveEdgesRatio != 0.0f;
  record.EdgeFactor = preserveEdgesRatio * 4.0f;
  record.SkipZeroWeights = PixelFormatDescriptor.Format != PIXEL_FORMAT_RGBA_HDR;
  kernel.Share(record);
  const auto sizes = SmoothSizes(record);
  const auto edgeBytes = smooth_edges::SliceBytes(record);
  if (!sizes || !edgeBytes) return false;
  const std::uint64_t bytes =
      record.PreserveEdges ? *edgeBytes : sizes->Colours + sizes->Keys + sizes->Run;
  // Each slice keeps a window of rows; tall windows take fewer slices.
  const std::int64_t ringRows =
      record.PreserveEdges ? smooth_edges::RingRows(record) : SmoothRows(record).Slots;
  const std::int32_t slices = filters::SlicesForRows(
      NumOperationAreas(NumOperationThreads(), areaHeight), ringRows, Height);
  auto areas =
      AllocateOperationAreas<ZoSmoothArea>(slices, this, areaX, areaY, areaWidth, areaHeight);
  filters::ZoSliceScratch scratch;
  if (!areas || !scratch.Allocate(bytes, areas.Count())) return false;
  ZoSmoothArea& first = areas.First();
  const ZoOperationArea header = first;
  static_cast<ZoOperationArea&>(record) = header;
  first = record;
  const ZoSmoothArea* const records = areas.Records().data();
  RunOperationAreas(areas, [&](ZoSmoothArea& area) {
    void* const block = scratch.Slice(&area - records);
    if (area.PreserveEdges) {
      smooth_edges::Slice(area, block);
    } else {
      SmoothSlice(area, *sizes, block);
    }
  });
  return true;
}

}  // namespace picta
