// Histograms of brightness or luminance, and their bar charts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/float_pixels.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/tone/lookup_table.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// A bin holding this share of the samples fills its column of the chart.
constexpr float kFullBar = 128.0f;

float Limited01(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

// Rows from the bottom that a bar of value x scale fills, at most limit; none for a negative
// value or NaN.
std::int32_t BarHeight(float value, float scale, std::int32_t limit) {
  const float height = std::ceil(value * scale);
  if (!(height > 0.0f)) return 0;
  return height >= static_cast<float>(limit) ? limit : static_cast<std::int32_t>(height);
}

// Each slice counts its sampled pixels into its own row of Counters (Size entries per slice).
struct ZoHistogramArea : ZoOperationArea {
  const ZoHistogramArea* Records = nullptr;
  std::int64_t* Counters = nullptr;
  std::int32_t Size = 0;
  std::int32_t Step = 1;
  bool Luminance = false;
  std::int64_t Samples = 0;
};

// The bin of a byte colour: its luminance or fast DEF brightness over white's.
template <class Read>
void CountByteRows(ZoHistogramArea& area, std::int64_t* counters, Read read) {
  const ZoBitmap& bitmap = *area.Bitmap;
  const float white = DefBrightness(ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f), true);
  const float scale = static_cast<float>(area.Size) - 0.01f;
  const std::ptrdiff_t step = std::ptrdiff_t{area.Step} * PixelBytes(bitmap);
  // Counted apart from the record, which shares its cache line with other slices' records.
  std::int64_t samples = 0;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; y += area.Step) {
    const std::uint8_t* p = bitmap.PixelAddress(area.X, y);
    for (std::int32_t x = 0; x < area.Width; x += area.Step, p += step) {
      const ZoRGBA c = read(bitmap, p);
      const float u = area.Luminance ? ByteLuminance(c) : DefBrightness(ZoRGBAHDR(c), true) / white;
      ++counters[TableIndex(Limited01(u) * scale, area.Size)];
      ++samples;
    }
  }
  area.Samples = samples;
}

// Luminance bins of standard pixels, a run of a row at a time: the bins are worked out over
// plain arrays, which vectorises, by the same float steps as CountByteRows, without float
// comparisons (which keep the loop from vectorising). A byte luminance is never below 0, and
// above 1 it still scales to at least scale, which is at least the last bin (an exact float
// below 2^24); so clamping the whole bin to the last gives Limited01's and TableIndex's bin.
constexpr std::int32_t kBinRun = 256;
constexpr std::int32_t kLargestFloatBins = 1 << 24;

template <std::int32_t Step>
void CountLuminanceRows(ZoHistogramArea& area, std::int64_t* counters) {
  const ZoBitmap& bitmap = *area.Bitmap;
  const float scale = static_cast<float>(area.Size) - 0.01f;
  const std::int32_t last = area.Size - 1;
  std::int32_t bins[kBinRun];
  std::int64_t samples = 0;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; y += Step) {
    const std::uint8_t* row = bitmap.PixelAddress(area.X, y);
    const std::int32_t sampled = (area.Width + Step - 1) / Step;
    for (std::int32_t done = 0; done < sampled; done += kBinRun) {
      const std::int32_t count = std::min(kBinRun, sampled - done);
      const std::uint8_t* run = row + std::ptrdiff_t{done} * Step * 4;
      for (std::int32_t i = 0; i < count; ++i) {
        // ByteLuminance term by term: the colour record itself keeps the loop from vectorising.
        const std::uint8_t* p = run + std::ptrdiff_t{i} * Step * 4;
        const float luminance = (0.299f * static_cast<float>(p[2]) +
                                 0.587f * static_cast<float>(p[1]) +
                                 0.114f * static_cast<float>(p[0])) *
                                kByteToFloat;
        bins[i] = std::min(static_cast<std::int32_t>(luminance * scale), last);
      }
      for (std::int32_t i = 0; i < count; ++i) ++counters[bins[i]];
    }
    samples += sampled;
  }
  area.Samples = samples;
}

// HDR values go through the exposure mapping first.
void CountHdrRows(ZoHistogramArea& area, std::int64_t* counters) {
  const ZoBitmap& bitmap = *area.Bitmap;
  const float white = DefBrightness(ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f), true);
  const float inverseRange = SpanScale(bitmap.ExposureRange);
  const float scale = static_cast<float>(area.Size) - 0.01f;
  std::int64_t samples = 0;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; y += area.Step) {
    for (std::int32_t x = area.X; x < area.X + area.Width; x += area.Step) {
      const ZoRGBAHDR c = bitmap.ReadPixelHDR(bitmap.PixelAddress(x, y));
      const float t = area.Luminance ? Luminance(c) : DefBrightness(c, true) / white;
      const float u = (t - bitmap.ExposurePoint) * inverseRange + 0.5f;
      ++counters[TableIndex(Limited01(u) * scale, area.Size)];
      ++samples;
    }
  }
  area.Samples = samples;
}

void HistogramRows(ZoHistogramArea& area) {
  std::int64_t* counters = area.Counters + (&area - area.Records) * std::int64_t{area.Size};
  const ZoBitmap& bitmap = *area.Bitmap;
  if (bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
    CountHdrRows(area, counters);
  } else if (IsStandardRgba(bitmap) && area.Luminance && area.Size <= kLargestFloatBins) {
    if (area.Step == 1) {
      CountLuminanceRows<1>(area, counters);
    } else {
      CountLuminanceRows<4>(area, counters);
    }
  } else if (IsStandardRgba(bitmap)) {
    CountByteRows(area, counters, [](const ZoBitmap&, const std::uint8_t* p) {
      ZoRGBA c;
      std::memcpy(&c, p, sizeof c);
      return c;
    });
  } else {
    CountByteRows(area, counters,
                  [](const ZoBitmap& b, const std::uint8_t* p) { return b.ReadPixel(p); });
  }
}

}  // namespace

bool ZoBitmap::Histogram(float* analysis, std::int32_t size, bool accurate,
                         ZoColourAttribute attribute, std::int32_t areaX, std::int32_t areaY,
                         std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  if (attribute != ATTRIBUTE_BRIGHTNESS && attribute != ATTRIBUTE_LUMINANCE) return false;
  if (IsCompressed()) return false;
  // Without a bin or a sampled pixel there is no distribution.
  if (analysis == nullptr || size < 1 || areaWidth < 1 || areaHeight < 1) return false;
  const std::int32_t step = accurate ? 1 : 4;
  // Slices of whole groups of step rows all start on a sampled row.
  auto areas = AllocateOperationAreas<ZoHistogramArea>(
      NumOperationAreas(NumOperationThreads(), areaHeight), this, areaX, areaY, areaWidth,
      areaHeight, step);
  if (!areas) return false;
  const auto counts = basalt::CheckedMultiply(static_cast<std::uint64_t>(size),
                                              static_cast<std::uint64_t>(areas.Count()));
  std::unique_ptr<std::int64_t[]> counters =
      AllocateTable<std::int64_t>(counts ? static_cast<std::int64_t>(*counts) : 0);
  if (counters == nullptr) return false;

  ZoHistogramArea& first = areas.First();
  first.Records = areas.Records().data();
  first.Counters = counters.get();
  first.Size = size;
  first.Step = step;
  first.Luminance = attribute == ATTRIBUTE_LUMINANCE;
  RunOperationAreas(areas, HistogramRows);

  // Counts are whole numbers, so the merge gives the same sums in any order.
  std::int64_t samples = 0;
  for (const ZoHistogramArea& area : areas.Records()) samples += area.Samples;
  for (std::int32_t slice = 1; slice < areas.Count(); ++slice) {
    const std::int64_t* part = counters.get() + std::int64_t{slice} * size;
    for (std::int32_t i = 0; i < size; ++i) counters[i] += part[i];
  }
  const float share = 1.0f / static_cast<float>(samples);
  for (std::int32_t i = 0; i < size; ++i) analysis[i] = static_cast<float>(counters[i]) * share;
  return true;
}

bool ZoBitmap::FromHistogram(const float* values, std::int32_t count) {
  if (IsCompressed() || (values == nullptr && count > 0)) return false;
  // A failed resize would leave fewer columns than there are values.
  if (!Resize(count, Height, false)) return false;
  const float scale = static_cast<float>(Height) * kFullBar;
  const ZoRGBA opaque(255, 255, 255, 255);
  const ZoRGBA transparent(255, 255, 255, 0);
  for (std::int32_t x = 0; x < Width; ++x) {
    const std::int32_t filled = Height - BarHeight(values[x], scale, Height - 1);
    for (std::int32_t y = 0; y < Height; ++y) Pixel(x, y, y >= filled ? opaque : transparent);
  }
  return true;
}

}  // namespace picta
