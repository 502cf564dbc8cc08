// ReduceNoise: passes of a per-channel median over a square window, each pass reading a
// snapshot of the bitmap taken before it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// Any radius of this or more needs more scratch values than 64 bits can count, so clamping a
// ratio to it changes no result that can be computed.
constexpr float kMostRadius = 1073741824.0f;

struct ZoMedianArea : ZoOperationArea {
  std::int32_t Radius = 1;
  const ZoBitmap* Snapshot = nullptr;
};

// HDR bitmaps are filtered as floats, all others as bytes.
template <class Sample>
struct ZoSamples;

template <>
struct ZoSamples<float> {
  static ZoRGBAHDR Read(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y) {
    return bitmap.PixelHDR(x, y);
  }
  static float Alpha(const ZoBitmap& bitmap, const std::uint8_t* address) {
    return bitmap.ReadPixelHDR(address).Alpha;
  }
  static void Write(ZoBitmap& bitmap, std::uint8_t* address, float red, float green, float blue,
                    float alpha) {
    bitmap.WritePixelHDR(address, ZoRGBAHDR(red, green, blue, alpha));
  }
};

template <>
struct ZoSamples<std::uint8_t> {
  static ZoRGBA Read(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y) {
    return bitmap.Pixel(x, y);
  }
  static std::uint8_t Alpha(const ZoBitmap& bitmap, const std::uint8_t* address) {
    return bitmap.ReadPixel(address).Alpha;
  }
  static void Write(ZoBitmap& bitmap, std::uint8_t* address, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue, std::uint8_t alpha) {
    bitmap.WritePixel(address, ZoRGBA(red, green, blue, alpha));
  }
};

// The value at index k in ascending order, by k + 1 searches for the least remaining value.
// Only < compares, so a NaN cannot upset the search.
template <class Sample>
Sample Select(Sample* values, std::size_t count, std::size_t k) {
  for (std::size_t i = 0; i <= k; ++i) {
    std::size_t least = i;
    for (std::size_t j = i + 1; j < count; ++j) {
      if (values[j] < values[least]) least = j;
    }
    std::swap(values[i], values[least]);
  }
  return values[k];
}

// Values in a window of that radius; the slices only see radii whose scratch was allocated.
std::uint64_t WindowSize(std::int32_t radius) {
  const std::uint64_t side = 2 * static_cast<std::uint64_t>(radius) + 1;
  return side * side;
}

// scratch holds three arrays of the window's size, owned by this slice.
template <class Sample>
void MedianSlice(ZoMedianArea& area, Sample* scratch) {
  using Samples = ZoSamples<Sample>;
  ZoBitmap& bitmap = *area.Bitmap;
  const ZoBitmap& snapshot = *area.Snapshot;
  const std::int32_t m = area.Radius;
  const std::size_t n = WindowSize(m);
  const std::size_t k = (n - 1) / 2;
  Sample* const red = scratch;
  Sample* const green = red + n;
  Sample* const blue = green + n;
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    if (bitmap.Cancelled.load(std::memory_order_relaxed)) return;
    for (std::int32_t x = area.X; x < area.X + area.Width; ++x) {
      std::uint8_t* address = bitmap.PixelAddress(x, y);
      const Sample alpha = Samples::Alpha(bitmap, address);
      std::size_t i = 0;
      for (std::int64_t dy = -m; dy <= m; ++dy) {
        const auto sy =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(y + dy, 0, bitmap.Height - 1));
        for (std::int64_t dx = -m; dx <= m; ++dx, ++i) {
          const auto sx =
              static_cast<std::int32_t>(std::clamp<std::int64_t>(x + dx, 0, bitmap.Width - 1));
          const auto c = Samples::Read(snapshot, sx, sy);
          red[i] = c.Red;
          green[i] = c.Green;
          blue[i] = c.Blue;
        }
      }
      Samples::Write(bitmap, address, Select(red, n, k), Select(green, n, k), Select(blue, n, k),
                     alpha);
    }
  }
}

template <class Sample>
bool RunPasses(ZoBitmap& bitmap, std::int32_t radius, std::int32_t numIterations,
               std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
               std::int32_t areaHeight) {
  auto areas =
      AllocateOperationAreas<ZoMedianArea>(NumOperationAreas(NumOperationThreads(), areaHeight),
                                           &bitmap, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  const std::uint64_t side = 2 * static_cast<std::uint64_t>(radius) + 1;
  const auto perSlice = basalt::CheckedMultiply(side, side, 3);
  const auto count = perSlice ? basalt::CheckedMultiply(*perSlice, areas.Count()) : std::nullopt;
  if (!count || !basalt::CheckedMultiply(*count, sizeof(Sample))) return false;
  // The scratch and one snapshot serve every pass, the snapshot refreshed before each, so that
  // nothing can fail once the first pass has begun.
  std::unique_ptr<Sample[]> scratch;
  ZoBitmap snapshot;
  const ZoMedianArea* const records = areas.Records().data();
  for (std::int32_t pass = 0; pass < numIterations; ++pass) {
    if (bitmap.Cancelled.load(std::memory_order_relaxed)) break;
    if (pass == 0) {
      scratch.reset(new (std::nothrow) Sample[*count]);
      snapshot = bitmap;
      if (!scratch || !snapshot.IsValid()) return false;
    } else {
      std::memcpy(snapshot.Pixels, bitmap.Pixels, static_cast<std::size_t>(bitmap.NumPixelBytes()));
    }
    areas.First().Snapshot = &snapshot;
    areas.First().Radius = radius;
    RunOperationAreas(areas, [&](ZoMedianArea& area) {
      MedianSlice(area, scratch.get() + *perSlice * static_cast<std::uint64_t>(&area - records));
    });
  }
  return true;
}

}  // namespace

bool ZoBitmap::ReduceNoise(float ratio, std::int32_t numIterations, std::int32_t areaX,
                           std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  // Also a NaN ratio changes nothing.
  if (!(ratio >= kByteToFloat)) return true;
  if (IsCompressed()) return false;
  const auto radius = static_cast<std::int32_t>(std::clamp(ratio, 1.0f, kMostRadius));
  if (PixelFormatDescriptor.Format == PIXEL_FORMAT_RGBA_HDR) {
    return RunPasses<float>(*this, radius, numIterations, areaX, areaY, areaWidth, areaHeight);
  }
  return RunPasses<std::uint8_t>(*this, radius, numIterations, areaX, areaY, areaWidth, areaHeight);
}

}  // namespace picta
