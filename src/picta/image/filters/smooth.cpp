// Smooth: a radial, tent-weighted mean that can spare edges by comparing the luminance of each
// neighbour with that of the centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

struct ZoSmoothArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  bool PreserveEdges = false;
  float EdgeFactor = 0.0f;
  // The area's luminance, row by row, 0 to 1; only when edges are preserved.
  const float* Luminance = nullptr;
  std::size_t TapCount = 0;
  const float* Weights = nullptr;
  const std::int32_t* XOffsets = nullptr;
  const std::int32_t* YOffsets = nullptr;
};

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
    const std::int64_t k =
        ceiling >= static_cast<float>(reach) ? reach - 1 : static_cast<std::int64_t>(ceiling);
    const auto side = static_cast<std::uint64_t>(2 * k + 1);
    const auto taps = basalt::CheckedMultiply(side, side);
    if (!taps || *taps > SIZE_MAX / sizeof(float)) return false;
    count_ = static_cast<std::size_t>(*taps);
    weights_.reset(new (std::nothrow) float[count_]);
    xOffsets_.reset(new (std::nothrow) std::int32_t[count_]);
    yOffsets_.reset(new (std::nothrow) std::int32_t[count_]);
    if (!weights_ || !xOffsets_ || !yOffsets_) return false;
    std::size_t tap = 0;
    for (std::int64_t dx = -k; dx <= k; ++dx) {
      for (std::int64_t dy = -k; dy <= k; ++dy, ++tap) {
        xOffsets_[tap] = static_cast<std::int32_t>(dx);
        yOffsets_[tap] = static_cast<std::int32_t>(dy);
        weights_[tap] = Weight(dx, dy, radius);
      }
    }
    return true;
  }

  void Share(ZoSmoothArea& area) const {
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

  std::size_t count_ = 0;
  std::unique_ptr<float[]> weights_;
  std::unique_ptr<std::int32_t[]> xOffsets_;
  std::unique_ptr<std::int32_t[]> yOffsets_;
};

bool Inside(std::int64_t x, std::int64_t y, std::int64_t left, std::int64_t top, std::int64_t width,
            std::int64_t height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

void Accumulate(ZoRGBAHDR& sum, const ZoRGBAHDR& c, float w) {
  sum.Red += c.Red * w;
  sum.Green += c.Green * w;
  sum.Blue += c.Blue * w;
  sum.Alpha += c.Alpha * w;
}

ZoRGBAHDR SmoothedPixel(const ZoSmoothArea& area, std::int64_t x, std::int64_t y) {
  const ZoBitmap& source = *area.Source;
  ZoRGBAHDR sum(0.0f, 0.0f, 0.0f, 0.0f);
  float total = 0.0f;
  for (std::size_t tap = 0; tap < area.TapCount; ++tap) {
    const std::int64_t sx = x + area.XOffsets[tap];
    const std::int64_t sy = y + area.YOffsets[tap];
    if (!Inside(sx, sy, 0, 0, source.Width, source.Height)) continue;
    const float w = area.Weights[tap];
    Accumulate(sum, source.PixelHDR(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)),
               w);
    total += w;
  }
  return sum * (1.0f / total);
}

ZoRGBAHDR EdgePreservingPixel(const ZoSmoothArea& area, std::int64_t x, std::int64_t y) {
  const ZoBitmap& source = *area.Source;
  const auto luminance = [&area](std::int64_t px, std::int64_t py) {
    return area.Luminance[(py - area.AreaY) * area.AreaWidth + (px - area.AreaX)];
  };
  const float centre = luminance(x, y);
  const std::size_t middle = area.TapCount / 2;
  ZoRGBAHDR sum(0.0f, 0.0f, 0.0f, 0.0f);
  float total = 0.0f;
  for (std::size_t tap = 0; tap < area.TapCount; ++tap) {
    const std::int64_t sx = x + area.XOffsets[tap];
    const std::int64_t sy = y + area.YOffsets[tap];
    if (!Inside(sx, sy, area.AreaX, area.AreaY, area.AreaWidth, area.AreaHeight)) continue;
    float w = area.Weights[tap];
    // The centre always counts fully, also for an edge factor that is not finite.
    if (tap != middle) {
      w *= 1.0f - area.EdgeFactor * std::fabs(luminance(sx, sy) - centre);
      if (!(w > 0.0f)) w = 0.0f;
    }
    Accumulate(
        sum, ZoRGBAHDR(source.Pixel(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy))),
        w);
    total += w;
  }
  return sum * (1.0f / total);
}

void SmoothSlice(ZoSmoothArea& area) {
  ZoBitmap& bitmap = *area.Bitmap;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    if (bitmap.Cancelled.load(std::memory_order_relaxed)) return;
    for (std::int32_t x = area.X; x < area.X + area.Width; ++x) {
      bitmap.PixelHDR(
          x, y, area.PreserveEdges ? EdgePreservingPixel(area, x, y) : SmoothedPixel(area, x, y));
    }
  }
}

// The area's luminance as the edge test compares it, or null when memory runs out.
std::unique_ptr<float[]> AreaLuminance(const ZoBitmap& source, std::int32_t areaX,
                                       std::int32_t areaY, std::int32_t areaWidth,
                                       std::int32_t areaHeight) {
  const auto count = static_cast<std::size_t>(areaWidth) * static_cast<std::size_t>(areaHeight);
  std::unique_ptr<float[]> luminance(new (std::nothrow) float[count]);
  if (!luminance) return luminance;
  float* out = luminance.get();
  for (std::int32_t y = areaY; y < areaY + areaHeight; ++y) {
    for (std::int32_t x = areaX; x < areaX + areaWidth; ++x) {
      *out++ = FilterLuminance(source.Pixel(x, y)) * kByteToFloat;
    }
  }
  return luminance;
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
  const bool preserveEdges = preserveEdgesRatio != 0.0f;
  std::unique_ptr<float[]> luminance;
  if (preserveEdges) {
    luminance = AreaLuminance(source, areaX, areaY, areaWidth, areaHeight);
    if (!luminance) return false;
  }
  auto areas =
      AllocateOperationAreas<ZoSmoothArea>(NumOperationAreas(NumOperationThreads(), areaHeight),
                                           this, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  ZoSmoothArea& first = areas.First();
  first.Source = &source;
  first.PreserveEdges = preserveEdges;
  first.EdgeFactor = preserveEdgesRatio * 4.0f;
  first.Luminance = luminance.get();
  kernel.Share(first);
  RunOperationAreas(areas, SmoothSlice);
  return true;
}

}  // namespace picta
