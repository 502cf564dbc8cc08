// ReduceNoise: passes of a per-channel median over a square window, each pass reading a
// snapshot of the bitmap taken before it. Byte layouts take a selection network over four
// pixels at a time (any exact median gives the same bytes); HDR bitmaps keep the selection by
// repeated minimum searches, which also settles ties between 0 and -0 and NaNs as it always has.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/filters/filter_rows.h>
#include <picta/image/filters/median_network.h>
#include <picta/image/float_pixels.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

using filters::ZoByteLanes;
using filters::ZoPixel4;
using ZoRGBA = ZoBitmap::ZoRGBA;

// Any radius of this or more needs more scratch values than 64 bits can count, so clamping a
// ratio to it changes no result that can be computed.
constexpr float kMostRadius = 1073741824.0f;
// Windows up to this radius go through a selection network.
constexpr std::int32_t kNetworkRadius = 2;
// Pixels a network handles at once, and the padding a kept row needs for the last group.
constexpr std::int64_t kLanes = 4;

// Copies, taken before a pass, of the area rows on both sides of a border between two slices
// that the windows of either slice reach: the rows of other slices that may already have
// changed. A slice reads every other row from the bitmap itself: its own rows before it
// writes them, and the rows outside the area, which no slice writes.
struct ZoMedianHalo {
  std::int64_t Top = 0;
  ZoBitmap Rows;
};

struct ZoMedianArea : ZoOperationArea {
  std::int32_t Radius = 1;
  const ZoMedianArea* Records = nullptr;
  const ZoMedianHalo* Halos = nullptr;  // Halos[i]: the border below slice i
};

// The bitmap that holds row y as it was before the pass, and y's row in it.
const ZoBitmap& RowSource(const ZoMedianArea& a, std::int32_t& y) {
  if (y >= a.AreaY && y - a.AreaY < a.AreaHeight) {
    const std::ptrdiff_t slice = &a - a.Records;
    if (y < a.Y) {
      const ZoMedianHalo& halo = a.Halos[slice - 1];
      y -= static_cast<std::int32_t>(halo.Top);
      return halo.Rows;
    }
    if (y - a.Y >= a.Height) {
      const ZoMedianHalo& halo = a.Halos[slice];
      y -= static_cast<std::int32_t>(halo.Top);
      return halo.Rows;
    }
  }
  return *a.Bitmap;
}

// The rows one slice keeps: a ring of 2m + 1 rows keyed by the unclamped row, each holding
// the columns X - m .. X + Width + m - 1 of the clamped row, clamped in turn, and padding.
struct ZoMedianRows {
  std::int64_t Slots;
  std::int64_t Span;
};

ZoMedianRows MedianRows(std::int32_t radius, std::int32_t width) {
  return {2 * std::int64_t{radius} + 1, std::int64_t{width} + 2 * std::int64_t{radius} + kLanes};
}

template <class Pixel>
struct ZoMedianScratch {
  Pixel* Ring;
  std::int64_t* Keys;
  void* Work;  // the network's values, or the three channels' windows
};

template <class Pixel>
std::optional<std::uint64_t> MedianScratchBytes(std::int32_t radius, std::int32_t width,
                                                std::uint64_t workBytes) {
  const ZoMedianRows rows = MedianRows(radius, width);
  const auto cells = basalt::CheckedMultiply(static_cast<std::uint64_t>(rows.Slots),
                                             static_cast<std::uint64_t>(rows.Span));
  if (!cells) return std::nullopt;
  const auto ring = filters::LineBytes(*cells, sizeof(Pixel));
  const auto keys = filters::LineBytes(static_cast<std::uint64_t>(rows.Slots), sizeof(std::int64_t));
  const auto work = filters::LineBytes(workBytes, 1);
  if (!ring || !keys || !work) return std::nullopt;
  const auto sum = basalt::CheckedAdd(*ring, *keys);
  return sum ? basalt::CheckedAdd(*sum, *work) : std::nullopt;
}

template <class Pixel>
ZoMedianScratch<Pixel> MedianScratch(std::int32_t radius, std::int32_t width, void* block) {
  const ZoMedianRows rows = MedianRows(radius, width);
  auto* bytes = static_cast<std::uint8_t*>(block);
  const std::uint64_t ring = *filters::LineBytes(
      static_cast<std::uint64_t>(rows.Slots) * static_cast<std::uint64_t>(rows.Span), sizeof(Pixel));
  const std::uint64_t keys =
      *filters::LineBytes(static_cast<std::uint64_t>(rows.Slots), sizeof(std::int64_t));
  return {reinterpret_cast<Pixel*>(bytes), reinterpret_cast<std::int64_t*>(bytes + ring),
          bytes + ring + keys};
}

// Reads row clamp(key) of the snapshot into a slot, columns clamped as the window reads them.
template <class Pixel, class Read>
void FillMedianSlot(const ZoMedianArea& a, std::int64_t key, Pixel* slot, Read read) {
  const std::int64_t m = a.Radius;
  const std::int64_t width = a.Bitmap->Width;
  const auto row =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(key, 0, a.Bitmap->Height - 1));
  const std::int64_t first = std::int64_t{a.X} - m;
  const std::int64_t end = std::int64_t{a.X} + a.Width + m;
  const std::int64_t from = std::max<std::int64_t>(first, 0);
  const std::int64_t to = std::min<std::int64_t>(end, width);
  read(static_cast<std::int32_t>(from), row, static_cast<std::int32_t>(to - from),
       slot + (from - first));
  std::fill(slot, slot + (from - first), slot[from - first]);
  std::fill(slot + (to - first), slot + (end - first) + kLanes, slot[to - 1 - first]);
}

template <class Pixel, class Read>
const Pixel* MedianSlot(const ZoMedianArea& a, const ZoMedianScratch<Pixel>& s,
                        const ZoMedianRows& rows, std::int64_t key, Read read) {
  const std::int64_t i = filters::Wrapped(key, rows.Slots);
  Pixel* slot = s.Ring + i * rows.Span;
  if (s.Keys[i] != key) {
    FillMedianSlot(a, key, slot, read);
    s.Keys[i] = key;
  }
  return slot;
}

void ReadBytes(const ZoMedianArea& a, std::int32_t x, std::int32_t y, std::int32_t n, ZoRGBA* out) {
  const ZoBitmap& source = RowSource(a, y);
  filters::ReadRow(source, x, y, n, out);
}

void ReadFloats(const ZoMedianArea& a, std::int32_t x, std::int32_t y, std::int32_t n,
                ZoPixel4* out) {
  const ZoBitmap& source = RowSource(a, y);
  filters::ReadRowHDR(source, x, y, n, out);
}

ZoByteLanes Lesser(const ZoByteLanes& a, const ZoByteLanes& b) { return a < b ? a : b; }
ZoByteLanes Greater(const ZoByteLanes& a, const ZoByteLanes& b) { return a < b ? b : a; }
void Order(ZoByteLanes& a, ZoByteLanes& b) {
  const ZoByteLanes least = Lesser(a, b);
  b = Greater(a, b);
  a = least;
}
ZoByteLanes Middle(const ZoByteLanes& a, const ZoByteLanes& b, const ZoByteLanes& c) {
  return Greater(Lesser(a, b), Lesser(Greater(a, b), c));
}

// Stores the medians of pixels x .. x + 3 of a row (those before `width`), each with its own
// alpha, which the row of the window's centres holds one pixel further on.
void Emit(ZoRGBA* out, const ZoRGBA* centres, std::int64_t x, std::int64_t width,
          const ZoByteLanes& medians) {
  const ZoRGBA* centre = centres + x + 1;
  for (std::int64_t p = 0; p < kLanes && x + p < width; ++p) {
    out[x + p] = ZoRGBA(medians[4 * p + 2], medians[4 * p + 1], medians[4 * p], centre[p].Alpha);
  }
}

// Small windows: a selection network over four pixels at a time.
template <std::int32_t M>
void NetworkSlice(ZoMedianArea& a, void* block) {
  using Network = filters::ZoMedianNetwork<(2 * M + 1) * (2 * M + 1)>;
  const ZoMedianRows rows = MedianRows(M, a.Width);
  const auto s = MedianScratch<ZoRGBA>(M, a.Width, block);
  auto* const out = static_cast<ZoRGBA*>(s.Work);
  // The sorted columns of a row of windows of three, for radius 1.
  ZoRGBA* const lows = out + a.Width;
  ZoRGBA* const middles = lows + rows.Span;
  ZoRGBA* const highs = middles + rows.Span;
  std::fill(s.Keys, s.Keys + rows.Slots, INT64_MIN);
  const auto read = [&a](std::int32_t x, std::int32_t y, std::int32_t n, ZoRGBA* to) {
    ReadBytes(a, x, y, n, to);
  };
  const ZoRGBA* window[2 * M + 1];
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    if (a.Bitmap->Cancelled.load(std::memory_order_relaxed)) return;
    for (std::int64_t dy = -M; dy <= M; ++dy) window[dy + M] = MedianSlot(a, s, rows, y + dy, read);
    if constexpr (M == 1) {
      // Each column of three is sorted once for the three windows that hold it; the median of
      // nine is then the median of the greatest low, the middle middle and the least high.
      for (std::int64_t group = 0; group < rows.Span; group += kLanes) {
        // The last group overlaps the one before rather than run past the row.
        const std::int64_t x = std::min(group, rows.Span - kLanes);
        ZoByteLanes top, middle, bottom;
        std::memcpy(&top, window[0] + x, sizeof top);
        std::memcpy(&middle, window[1] + x, sizeof middle);
        std::memcpy(&bottom, window[2] + x, sizeof bottom);
        Order(top, middle);
        Order(middle, bottom);
        Order(top, middle);
        std::memcpy(static_cast<void*>(lows + x), &top, sizeof top);
        std::memcpy(static_cast<void*>(middles + x), &middle, sizeof middle);
        std::memcpy(static_cast<void*>(highs + x), &bottom, sizeof bottom);
      }
      for (std::int64_t x = 0; x < a.Width; x += kLanes) {
        ZoByteLanes l[3], m[3], h[3];
        for (int dx = 0; dx < 3; ++dx) {
          std::memcpy(&l[dx], lows + x + dx, sizeof(ZoByteLanes));
          std::memcpy(&m[dx], middles + x + dx, sizeof(ZoByteLanes));
          std::memcpy(&h[dx], highs + x + dx, sizeof(ZoByteLanes));
        }
        ZoByteLanes greatestLow = Greater(Greater(l[0], l[1]), l[2]);
        ZoByteLanes leastHigh = Lesser(Lesser(h[0], h[1]), h[2]);
        ZoByteLanes middleMiddle = Middle(m[0], m[1], m[2]);
        Emit(out, window[1], x, a.Width, Middle(greatestLow, middleMiddle, leastHigh));
      }
      filters::WriteRow(*a.Bitmap, a.X, static_cast<std::int32_t>(y), a.Width, out);
      continue;
    }
    for (std::int64_t x = 0; x < a.Width; x += kLanes) {
      ZoByteLanes values[Network::Inputs];
      std::size_t i = 0;
      for (std::int64_t dy = 0; dy <= 2 * M; ++dy) {
        for (std::int64_t dx = 0; dx <= 2 * M; ++dx, ++i) {
          std::memcpy(&values[i], window[dy] + x + dx, sizeof(ZoByteLanes));
        }
      }
      for (; i < Network::Inputs; ++i) values[i] = ZoByteLanes{} - 1;
      Network::Apply(values);
      Emit(out, window[M] + M - 1, x, a.Width, values[Network::Middle]);
    }
    filters::WriteRow(*a.Bitmap, a.X, static_cast<std::int32_t>(y), a.Width, out);
  }
}

// The value at index k in ascending order, by k + 1 searches for the least remaining value
// (the first one found on ties). Only < compares, so a NaN cannot upset the search.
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

// Larger windows of bytes, and HDR bitmaps: the window of each channel gathered row by row.
template <class Pixel>
void GatheringSlice(ZoMedianArea& a, void* block) {
  constexpr bool kFloats = std::is_same_v<Pixel, ZoPixel4>;
  using Sample = std::conditional_t<kFloats, float, std::uint8_t>;
  const std::int64_t m = a.Radius;
  const ZoMedianRows rows = MedianRows(a.Radius, a.Width);
  const auto s = MedianScratch<Pixel>(a.Radius, a.Width, block);
  const auto n = static_cast<std::size_t>((2 * m + 1) * (2 * m + 1));
  const std::size_t k = (n - 1) / 2;
  auto* const out = static_cast<Pixel*>(s.Work);
  auto* const red = reinterpret_cast<Sample*>(out + a.Width);
  Sample* const green = red + n;
  Sample* const blue = green + n;
  std::fill(s.Keys, s.Keys + rows.Slots, INT64_MIN);
  const auto read = [&a](std::int32_t x, std::int32_t y, std::int32_t count, Pixel* to) {
    if constexpr (kFloats) {
      ReadFloats(a, x, y, count, to);
    } else {
      ReadBytes(a, x, y, count, to);
    }
  };
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    if (a.Bitmap->Cancelled.load(std::memory_order_relaxed)) return;
    for (std::int64_t dy = -m; dy <= m; ++dy) MedianSlot(a, s, rows, y + dy, read);
    const Pixel* centre = MedianSlot(a, s, rows, y, read) + m;
    for (std::int64_t x = 0; x < a.Width; ++x) {
      std::size_t i = 0;
      for (std::int64_t dy = -m; dy <= m; ++dy) {
        const Pixel* row = MedianSlot(a, s, rows, y + dy, read) + x;
        for (std::int64_t dx = 0; dx <= 2 * m; ++dx, ++i) {
          if constexpr (kFloats) {
            red[i] = row[dx][2];
            green[i] = row[dx][1];
            blue[i] = row[dx][0];
          } else {
            red[i] = row[dx].Red;
            green[i] = row[dx].Green;
            blue[i] = row[dx].Blue;
          }
        }
      }
      if constexpr (kFloats) {
        out[x] = ZoPixel4{Select(blue, n, k), Select(green, n, k), Select(red, n, k), centre[x][3]};
      } else {
        std::nth_element(red, red + k, red + n);
        std::nth_element(green, green + k, green + n);
        std::nth_element(blue, blue + k, blue + n);
        out[x] = ZoRGBA(red[k], green[k], blue[k], centre[x].Alpha);
      }
    }
    if constexpr (kFloats) {
      filters::WriteRowHDR(*a.Bitmap, a.X, static_cast<std::int32_t>(y), a.Width, out);
    } else {
      filters::WriteRow(*a.Bitmap, a.X, static_cast<std::int32_t>(y), a.Width, out);
    }
  }
}

bool RunPasses(ZoBitmap& bitmap, std::int32_t radius, std::int32_t numIterations,
               std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth,
               std::int32_t areaHeight) {
  // Without pixels there is nothing a pass could read (and the old copy could not be made).
  if (!bitmap.IsValid()) return false;
  const bool floats = bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  const bool network = !floats && radius <= kNetworkRadius;
  const std::uint64_t side = 2 * static_cast<std::uint64_t>(radius) + 1;
  const auto window = basalt::CheckedMultiply(side, side);
  if (!window) return false;
  std::optional<std::uint64_t> bytes;
  if (network) {
    // The row written, and three rows of sorted columns.
    const std::uint64_t span = static_cast<std::uint64_t>(MedianRows(radius, areaWidth).Span);
    bytes = MedianScratchBytes<ZoRGBA>(
        radius, areaWidth, (static_cast<std::uint64_t>(areaWidth) + 3 * span) * sizeof(ZoRGBA));
  } else {
    const std::uint64_t pixel = floats ? sizeof(ZoPixel4) : sizeof(ZoRGBA);
    const auto channels = basalt::CheckedMultiply(*window, 3, floats ? sizeof(float) : 1);
    const auto work = channels ? basalt::CheckedAdd(*channels, static_cast<std::uint64_t>(areaWidth) * pixel)
                               : std::nullopt;
    if (!work) return false;
    bytes = floats ? MedianScratchBytes<ZoPixel4>(radius, areaWidth, *work)
                   : MedianScratchBytes<ZoRGBA>(radius, areaWidth, *work);
  }
  if (!bytes) return false;
  // Each slice keeps a window of rows; tall windows take fewer slices.
  const std::int32_t slices = filters::SlicesForRows(
      NumOperationAreas(NumOperationThreads(), areaHeight), static_cast<std::int64_t>(side),
      bitmap.Height);
  auto areas =
      AllocateOperationAreas<ZoMedianArea>(slices, &bitmap, areaX, areaY, areaWidth, areaHeight);
  if (!areas) return false;
  // The scratch and the border rows serve every pass, the rows refreshed before each, so that
  // nothing can fail once the first pass has begun.
  filters::ZoSliceScratch scratch;
  std::vector<ZoMedianHalo> halos(static_cast<std::size_t>(areas.Count()));
  ZoMedianArea* const records = areas.Records().data();
  const std::int64_t areaEnd = std::int64_t{areaY} + areaHeight;
  for (std::int32_t pass = 0; pass < numIterations; ++pass) {
    if (bitmap.Cancelled.load(std::memory_order_relaxed)) break;
    for (std::int32_t i = 0; i + 1 < areas.Count(); ++i) {
      const std::int64_t border = SliceRows(areaY, areaHeight, areas.Count(), i + 1).Y;
      const std::int64_t top = std::max<std::int64_t>(areaY, border - radius);
      const std::int64_t bottom = std::min<std::int64_t>(areaEnd, border + radius);
      ZoMedianHalo& halo = halos[static_cast<std::size_t>(i)];
      if (pass == 0) {
        halo.Top = top;
        halo.Rows = ZoBitmap(bitmap, 0, static_cast<std::int32_t>(top), bitmap.Width,
                             static_cast<std::int32_t>(bottom - top));
        if (!halo.Rows.IsValid()) return false;
      } else {
        std::memcpy(halo.Rows.Pixels, bitmap.PixelAddress(0, static_cast<std::int32_t>(top)),
                    static_cast<std::size_t>(halo.Rows.NumPixelBytes()));
      }
    }
    if (pass == 0 && !scratch.Allocate(*bytes, areas.Count())) return false;
    ZoMedianArea& first = areas.First();
    first.Radius = radius;
    first.Records = records;
    first.Halos = halos.data();
    RunOperationAreas(areas, [&](ZoMedianArea& area) {
      void* own = scratch.Slice(&area - records);
      if (network && radius == 1) {
        NetworkSlice<1>(area, own);
      } else if (network) {
        NetworkSlice<2>(area, own);
      } else if (floats) {
        GatheringSlice<ZoPixel4>(area, own);
      } else {
        GatheringSlice<ZoRGBA>(area, own);
      }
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
  return RunPasses(*this, radius, numIterations, areaX, areaY, areaWidth, areaHeight);
}

}  // namespace picta
