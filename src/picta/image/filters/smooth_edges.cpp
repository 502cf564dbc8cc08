// Each slice keeps a ring of the area's rows as five planes of floats (luminance, then blue,
// green, red and alpha over 255) and sums a block of pixels at a time, four lanes with SSE2 or
// eight with AVX2, over every tap while the block's sums stay in registers. Each lane adds its
// pixel's taps in kernel order with the float operations of a per-pixel loop, so results are
// that loop's to the bit. A block leaves out the columns of taps that land beside the area for
// all its lanes; the few columns beside the area that a block still reads hold luminance NaN
// and colour 0: such a tap's weight comes out 0, and adding 0 to a sum of non-negative values
// changes nothing, as leaving the tap out does; so does a tap of weight 0.
#include <picta/image/filters/smooth_edges.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

#include <picta/core/checked_arithmetic.h>
#include <picta/image/filters/filter_rows.h>
#include <picta/image/float_pixels.h>

namespace picta::smooth_edges {
namespace {

using filters::ZoPixel4;
using ZoRGBA = ZoBitmap::ZoRGBA;

constexpr std::int64_t kPlanes = 5;
constexpr std::int64_t kColours = 4;
constexpr std::int64_t kMaxLanes = 8;
// Pixels summed, converted and written together; a multiple of every lane count.
constexpr std::int64_t kRun = 256;

struct ZoLanes4 {
  typedef float Float __attribute__((vector_size(16)));
  typedef std::int32_t Int __attribute__((vector_size(16)));
  typedef std::uint32_t Unsigned __attribute__((vector_size(16)));
};
struct ZoLanes8 {
  typedef float Float __attribute__((vector_size(32)));
  typedef std::int32_t Int __attribute__((vector_size(32)));
  typedef std::uint32_t Unsigned __attribute__((vector_size(32)));
};

// A float minus a vector of +0 is the float in every lane, bit for bit (also -0 and NaN): how
// the lanes below are filled with one value; no function takes or returns a vector, so the
// AVX2 instances keep to the AVX2 functions they are inlined into.

// Pixels of blue, green, red and alpha bytes: one little-endian word each, blue lowest.
bool IsStandard32(const ZoBitmap& bitmap) {
  const auto& d = bitmap.PixelFormatDescriptor;
  return d.Format == ZoBitmap::PIXEL_FORMAT_RGBA && d.StandardLayout && d.BitsPerPixel == 32;
}

// The kPlanes values of one pixel of a slot.
void FillPixel(const ZoRGBA& c, float* at, std::int64_t pitch) {
  at[0] = FilterLuminance(c) * kByteToFloat;
  at[pitch] = static_cast<float>(c.Blue) * kByteToFloat;
  at[2 * pitch] = static_cast<float>(c.Green) * kByteToFloat;
  at[3 * pitch] = static_cast<float>(c.Red) * kByteToFloat;
  at[4 * pitch] = static_cast<float>(c.Alpha) * kByteToFloat;
}

// FillPixel for n standard 32-bit pixels, a block of lanes at a time.
template <class L>
[[gnu::always_inline]] inline void FillStandard(const std::uint8_t* pixels, std::int64_t n,
                                                float* luminance, std::int64_t pitch) {
  using F = typename L::Float;
  using U = typename L::Unsigned;
  constexpr std::int64_t lanes = sizeof(F) / sizeof(float);
  const F scale = (kByteToFloat - F{});
  std::int64_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    U words;
    std::memcpy(&words, pixels + 4 * i, sizeof words);
    const F blue = __builtin_convertvector(words & 0xFF, F);
    const F green = __builtin_convertvector((words >> 8) & 0xFF, F);
    const F red = __builtin_convertvector((words >> 16) & 0xFF, F);
    const F alpha = __builtin_convertvector(words >> 24, F);
    // FilterLuminance's products and sums, in its order.
    const F y = (0.587f - F{}) * green + (0.299f - F{}) * red + (0.114f - F{}) * blue;
    const F planes[kPlanes] = {y * scale, blue * scale, green * scale, red * scale,
                               alpha * scale};
    for (std::int64_t p = 0; p < kPlanes; ++p) {
      std::memcpy(luminance + p * pitch + i, &planes[p], sizeof(F));
    }
  }
  for (; i < n; ++i) {
    ZoRGBA c;
    c.Blue = pixels[4 * i];
    c.Green = pixels[4 * i + 1];
    c.Red = pixels[4 * i + 2];
    c.Alpha = pixels[4 * i + 3];
    FillPixel(c, luminance + i, pitch);
  }
}

// Slots rows of kPlanes planes, each plane Pitch floats from area column -kPad. A block of
// lanes from column x takes the taps dx of -(x + lanes - 1) .. width - 1 - x, so that one of
// its lanes lands inside: it reads columns -(lanes - 1) .. width + lanes - 2.
constexpr std::int64_t kPad = kMaxLanes;
struct ZoRing {
  std::int64_t Slots, Pitch;
};

ZoRing Ring(const ZoSmoothArea& a) {
  ZoRing r{};
  r.Slots = std::min<std::int64_t>(2 * std::int64_t{a.Reach} + 1, a.AreaHeight);
  r.Pitch = (std::int64_t{a.AreaWidth} + 2 * kPad + 15) / 16 * 16;
  return r;
}

// What the pixels of one output row sum over.
struct ZoRowTaps {
  // Per dy + Reach, for dy in DyLow .. DyHigh: the luminance plane of row y + dy at area
  // column 0; the colour planes follow at steps of Pitch.
  const float* const* Rows;
  std::int64_t DyLow, DyHigh;
  std::int64_t Width;  // the area's
  std::int64_t Pitch;
  std::int64_t Reach;
  const float* Weights;  // the kernel's, dx outer and dy inner
  float Factor;
};

// A block's sums, and the values every tap of a row uses.
template <class L>
struct ZoSums {
  typename L::Float Blue, Green, Red, Alpha, Total;
};
template <class L>
struct ZoTapValues {
  typename L::Float Centre, One, Factor;
  typename L::Int Magnitude;
};

// Adds a tap's colours at p, times weight, and weight.
template <class L>
[[gnu::always_inline]] inline void Add(ZoSums<L>& s, const float* p, std::int64_t pitch,
                                       const typename L::Float& weight) {
  typename L::Float c;
  std::memcpy(&c, p + pitch, sizeof c);
  s.Blue += c * weight;
  std::memcpy(&c, p + 2 * pitch, sizeof c);
  s.Green += c * weight;
  std::memcpy(&c, p + 3 * pitch, sizeof c);
  s.Red += c * weight;
  std::memcpy(&c, p + 4 * pitch, sizeof c);
  s.Alpha += c * weight;
  s.Total += weight;
}

// Adds the taps of column dx for dy in from .. to - 1 but the middle: each weight cut by the
// luminance step from the centre, and 0 unless above 0.
template <class L>
[[gnu::always_inline]] inline void AddColumn(ZoSums<L>& s, const ZoTapValues<L>& v,
                                             const ZoRowTaps& t, const float* column,
                                             std::int64_t at, std::int64_t from,
                                             std::int64_t to) {
  using F = typename L::Float;
  using I = typename L::Int;
  for (std::int64_t dy = from; dy < to; ++dy) {
    const float* p = t.Rows[dy + t.Reach] + at;
    F luminance;
    std::memcpy(&luminance, p, sizeof luminance);
    const F step = reinterpret_cast<F>(reinterpret_cast<I>(luminance - v.Centre) & v.Magnitude);
    const F w = (column[dy] - F{}) * (v.One - v.Factor * step);
    const F weight = reinterpret_cast<F>(reinterpret_cast<I>(w > F{}) & reinterpret_cast<I>(w));
    Add<L>(s, p, t.Pitch, weight);
  }
}

// The means of area columns x0 .. x0 + n - 1 of the row, as standard 32-bit words into words
// when it is not null, else into kColours planes of kRun floats; lanes past n are left over.
template <class L>
[[gnu::always_inline]] inline void SumRun(const ZoRowTaps& t, std::int64_t x0, std::int64_t n,
                                          float* out, std::uint32_t* words) {
  using U = typename L::Unsigned;
  using F = typename L::Float;
  using I = typename L::Int;
  constexpr std::int64_t lanes = sizeof(F) / sizeof(float);
  const F zero{};
  ZoTapValues<L> v{zero, (1.0f - F{}), (t.Factor - F{}), I{} + 0x7FFFFFFF};
  const F toByte = (std::bit_cast<float>(0x437FFFF9u) - F{});
  const F top = (255.0f - F{});
  const std::int64_t side = 2 * t.Reach + 1;
  const float* const centreRow = t.Rows[t.Reach];
  for (std::int64_t x = x0; x < x0 + n; x += lanes) {
    std::memcpy(&v.Centre, centreRow + x, sizeof v.Centre);
    ZoSums<L> s{zero, zero, zero, zero, zero};
    const std::int64_t dxLow = std::max(-t.Reach, -(x + lanes - 1));
    const std::int64_t dxHigh = std::min(t.Reach, t.Width - 1 - x);
    for (std::int64_t dx = dxLow; dx <= dxHigh; ++dx) {
      const float* column = t.Weights + (dx + t.Reach) * side + t.Reach;
      if (dx != 0) {
        AddColumn<L>(s, v, t, column, x + dx, t.DyLow, t.DyHigh + 1);
        continue;
      }
      // The middle tap, in its place in kernel order, always counts fully.
      AddColumn<L>(s, v, t, column, x, t.DyLow, 0);
      Add<L>(s, centreRow + x, t.Pitch, column[0] - F{});
      AddColumn<L>(s, v, t, column, x, 1, t.DyHigh + 1);
    }
    const F reciprocal = v.One / s.Total;
    const F means[kColours] = {s.Blue * reciprocal, s.Green * reciprocal, s.Red * reciprocal,
                               s.Alpha * reciprocal};
    if (words != nullptr) {
      // ToUInt8 of each lane: 0 unless above 0, 255 from 255 on, else truncated.
      U word{};
      for (int c = 0; c < kColours; ++c) {
        const F p = means[c] * toByte;
        const F positive = reinterpret_cast<F>(reinterpret_cast<I>(p > zero) & reinterpret_cast<I>(p));
        const I full = positive >= top;
        const F clamped = reinterpret_cast<F>((full & reinterpret_cast<I>(top)) |
                                              (~full & reinterpret_cast<I>(positive)));
        word |= __builtin_convertvector(__builtin_convertvector(clamped, I), U) << (8 * c);
      }
      std::memcpy(words + (x - x0), &word, sizeof word);
      continue;
    }
    for (std::int64_t c = 0; c < kColours; ++c) {
      std::memcpy(out + c * kRun + (x - x0), &means[c], sizeof(F));
    }
  }
}

// The roads of one lane count.
struct ZoRoad {
  void (*Sum)(const ZoRowTaps&, std::int64_t, std::int64_t, float*, std::uint32_t*);
  void (*FillStandard)(const std::uint8_t*, std::int64_t, float*, std::int64_t);
};

void SumSse2(const ZoRowTaps& t, std::int64_t x0, std::int64_t n, float* out,
             std::uint32_t* words) {
  SumRun<ZoLanes4>(t, x0, n, out, words);
}

void FillSse2(const std::uint8_t* pixels, std::int64_t n, float* luminance, std::int64_t pitch) {
  FillStandard<ZoLanes4>(pixels, n, luminance, pitch);
}

[[gnu::target("avx2")]] void SumAvx2(const ZoRowTaps& t, std::int64_t x0, std::int64_t n,
                                     float* out, std::uint32_t* words) {
  SumRun<ZoLanes8>(t, x0, n, out, words);
}

[[gnu::target("avx2")]] void FillAvx2(const std::uint8_t* pixels, std::int64_t n,
                                      float* luminance, std::int64_t pitch) {
  FillStandard<ZoLanes8>(pixels, n, luminance, pitch);
}

constexpr ZoRoad kSse2{SumSse2, FillSse2};
constexpr ZoRoad kAvx2{SumAvx2, FillAvx2};

std::atomic<bool> g_avx2Allowed{true};

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && g_avx2Allowed.load(std::memory_order_relaxed);
}

struct ZoScratch {
  float* Ring;
  std::int64_t* Keys;
  const float** Rows;
  float* Out;
  ZoPixel4* Means;
  ZoRGBA* Bytes;
};

struct ZoSizes {
  std::uint64_t Ring, Keys, Rows, Out, Means, Bytes;
  std::uint64_t Total() const { return Ring + Keys + Rows + Out + Means + Bytes; }
};

std::optional<ZoSizes> Sizes(const ZoSmoothArea& a) {
  const ZoRing ring = Ring(a);
  const auto cells = basalt::CheckedMultiply(static_cast<std::uint64_t>(ring.Slots),
                                             static_cast<std::uint64_t>(kPlanes * ring.Pitch));
  if (!cells) return std::nullopt;
  const auto floats = filters::LineBytes(*cells, sizeof(float));
  const auto keys = filters::LineBytes(static_cast<std::uint64_t>(ring.Slots), sizeof(std::int64_t));
  const auto rows = filters::LineBytes(2 * static_cast<std::uint64_t>(a.Reach) + 1, sizeof(float*));
  if (!floats || !keys || !rows) return std::nullopt;
  return ZoSizes{*floats, *keys, *rows, kColours * kRun * sizeof(float), kRun * sizeof(ZoPixel4),
                 kRun * sizeof(ZoRGBA)};
}

ZoScratch Scratch(const ZoSizes& sizes, void* block) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  ZoScratch s{};
  s.Ring = reinterpret_cast<float*>(bytes);
  bytes += sizes.Ring;
  s.Keys = reinterpret_cast<std::int64_t*>(bytes);
  bytes += sizes.Keys;
  s.Rows = reinterpret_cast<const float**>(bytes);
  bytes += sizes.Rows;
  s.Out = reinterpret_cast<float*>(bytes);
  bytes += sizes.Out;
  s.Means = reinterpret_cast<ZoPixel4*>(bytes);
  bytes += sizes.Means;
  s.Bytes = reinterpret_cast<ZoRGBA*>(bytes);
  return s;
}

// The columns beside the area, in every slot: luminance NaN, colours 0.
void FillBorders(const ZoSmoothArea& a, const ZoRing& ring, float* slots) {
  const std::int64_t end = kPad + a.AreaWidth;
  for (std::int64_t slot = 0; slot < ring.Slots; ++slot) {
    for (std::int64_t plane = 0; plane < kPlanes; ++plane) {
      float* row = slots + (slot * kPlanes + plane) * ring.Pitch;
      const float value = plane == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
      std::fill(row, row + kPad, value);
      std::fill(row + end, row + ring.Pitch, value);
    }
  }
}

// The area's columns of source row `row` into a slot: the 8-bit colours, as ReadPixel gives
// them, over 255, and their luminance.
void FillSlot(const ZoSmoothArea& a, const ZoRoad& road, const ZoRing& ring, std::int64_t row,
              float* slot, ZoRGBA* bytes) {
  float* const luminance = slot + kPad;
  if (IsStandard32(*a.Source)) {
    road.FillStandard(a.Source->PixelAddress(a.AreaX, static_cast<std::int32_t>(row)),
                      a.AreaWidth, luminance, ring.Pitch);
    return;
  }
  for (std::int64_t done = 0; done < a.AreaWidth; done += kRun) {
    const std::int64_t n = std::min<std::int64_t>(kRun, a.AreaWidth - done);
    filters::ReadRow(*a.Source, static_cast<std::int32_t>(a.AreaX + done),
                     static_cast<std::int32_t>(row), static_cast<std::int32_t>(n), bytes);
    for (std::int64_t i = 0; i < n; ++i) FillPixel(bytes[i], luminance + done + i, ring.Pitch);
  }
}

}  // namespace

std::optional<std::uint64_t> SliceBytes(const ZoSmoothArea& area) {
  const auto sizes = Sizes(area);
  if (!sizes) return std::nullopt;
  return sizes->Total();
}

std::int64_t RingRows(const ZoSmoothArea& area) { return Ring(area).Slots; }

void Slice(ZoSmoothArea& a, void* scratch) {
  const ZoRing ring = Ring(a);
  const ZoScratch s = Scratch(*Sizes(a), scratch);
  const std::int64_t k = a.Reach;
  FillBorders(a, ring, s.Ring);
  std::fill(s.Keys, s.Keys + ring.Slots, INT64_MIN);
  const ZoRoad& road = UseAvx2() ? kAvx2 : kSse2;
  const bool standard = IsStandard32(*a.Bitmap);
  ZoRowTaps taps{s.Rows, 0, 0, a.AreaWidth, ring.Pitch, k, a.Weights, a.EdgeFactor};
  const std::int64_t top = a.AreaY;
  const std::int64_t bottom = std::int64_t{a.AreaY} + a.AreaHeight;
  for (std::int64_t y = a.Y; y < std::int64_t{a.Y} + a.Height; ++y) {
    if (a.Bitmap->Cancelled.load(std::memory_order_relaxed)) return;
    taps.DyLow = std::max(-k, top - y);
    taps.DyHigh = std::min(k, bottom - 1 - y);
    for (std::int64_t dy = taps.DyLow; dy <= taps.DyHigh; ++dy) {
      const std::int64_t i = filters::Wrapped(y + dy, ring.Slots);
      float* slot = s.Ring + i * kPlanes * ring.Pitch;
      if (s.Keys[i] != y + dy) {
        FillSlot(a, road, ring, y + dy, slot, s.Bytes);
        s.Keys[i] = y + dy;
      }
      s.Rows[dy + k] = slot + kPad;
    }
    for (std::int64_t x0 = 0; x0 < a.AreaWidth; x0 += kRun) {
      const std::int64_t n = std::min<std::int64_t>(kRun, a.AreaWidth - x0);
      if (standard) {
        auto* const words = reinterpret_cast<std::uint32_t*>(s.Means);
        road.Sum(taps, x0, n, s.Out, words);
        std::memcpy(a.Bitmap->PixelAddress(static_cast<std::int32_t>(a.AreaX + x0),
                                           static_cast<std::int32_t>(y)),
                    words, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        continue;
      }
      road.Sum(taps, x0, n, s.Out, nullptr);
      for (std::int64_t i = 0; i < n; ++i) {
        s.Means[i] = ZoPixel4{s.Out[i], s.Out[kRun + i], s.Out[2 * kRun + i], s.Out[3 * kRun + i]};
      }
      filters::WriteRowHDR(*a.Bitmap, static_cast<std::int32_t>(a.AreaX + x0),
                           static_cast<std::int32_t>(y), static_cast<std::int32_t>(n), s.Means);
    }
  }
}

void AllowAvx2(bool allowed) { g_avx2Allowed.store(allowed, std::memory_order_relaxed); }

}  // namespace picta::smooth_edges
