// Blur of byte layouts by running sums. A direct loop adds each neighbour's float (byte times
// the f32 nearest 1/255) to a float sum; those floats are all whole multiples of 2^-31, so
// integer running sums give the exact sum, and the float sum lies within a known bound of it.
// Where the whole bound maps to one byte, that byte is the loop's; elsewhere (rarely) the
// pixel is summed as the loop sums it.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <picta/image/filters/blur_area.h>

namespace picta::filters {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;

constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);
constexpr double kUnit = 0x1p-31;

// Sums of the four channels in units of 2^-31: whole numbers, exact in doubles below 2^53.
typedef double ZoSums __attribute__((vector_size(32)));
typedef std::int32_t ZoBytes __attribute__((vector_size(16)));

struct ZoByteTerms {
  std::array<float, 256> Value;      // the float the direct loop adds for a byte
  std::array<double, 256> Units;     // the same in units of 2^-31, exactly
};

const ZoByteTerms& Terms() {
  static const ZoByteTerms terms = [] {
    ZoByteTerms t{};
    for (int b = 0; b < 256; ++b) {
      t.Value[b] = static_cast<float>(b) * kByteToFloat;
      t.Units[b] = static_cast<double>(t.Value[b]) / kUnit;
    }
    return t;
  }();
  return terms;
}

struct ZoByteBlurScratch {
  ZoRGBA* Ring;
  std::int64_t* Keys;
  // Per channel of every column from X - Columns - 1 to X + Width + Columns - 1: the sum over
  // the window's rows, 0 for the columns outside the bitmap.
  ZoSums* Columns;
  ZoRGBA* Out;
};

struct ZoByteBlurSizes {
  std::uint64_t Ring, Keys, Columns, Out;
};

std::optional<ZoByteBlurSizes> Sizes(const ZoBlurArea& a, const ZoBlurRows& rows) {
  const auto ring = LineBytes(static_cast<std::uint64_t>(rows.Slots) *
                                  static_cast<std::uint64_t>(rows.Span),
                              sizeof(ZoRGBA));
  const auto keys = LineBytes(static_cast<std::uint64_t>(rows.Slots), sizeof(std::int64_t));
  const auto columns =
      LineBytes(4 * (static_cast<std::uint64_t>(a.Width) + 2 * static_cast<std::uint64_t>(a.Columns) + 1),
                sizeof(double));
  const auto out = LineBytes(static_cast<std::uint64_t>(a.Width), sizeof(ZoRGBA));
  if (!ring || !keys || !columns || !out) return std::nullopt;
  return ZoByteBlurSizes{*ring, *keys, *columns, *out};
}

constexpr float kFloatToByte = std::bit_cast<float>(0x437FFFF9u);

// The byte that a float sum gives once divided by the count and stored.
std::uint8_t Stored(float sum, float reciprocal) { return ZoRGBA::ToUInt8(sum * reciprocal); }

// How far, relatively, the stored product can lie from the exact sum times the two factors:
// a float sum of n non-negative terms is within (n - 1) u / (1 - (n - 1) u) of the exact one
// (u = 2^-24), each of the two products adds u, and a margin covers the bound's own rounding.
// Negative when no useful bound exists.
double Spread(std::int64_t n) {
  const double sum = static_cast<double>(n - 1) * 0x1p-24;
  if (sum >= 0.5) return -1.0;
  return (sum / (1.0 - sum) + 2.0 * 0x1p-24 + 0x1p-40) * (1.0 + 0x1p-20);
}

}  // namespace

std::optional<std::uint64_t> ByteBlurScratch(const ZoBlurArea& a) {
  const auto sizes = Sizes(a, BlurRows(a));
  if (!sizes) return std::nullopt;
  return sizes->Ring + sizes->Keys + sizes->Columns + sizes->Out;
}

void ByteBlurSlice(ZoBlurArea& a, void* block) {
  const ZoByteTerms& terms = Terms();
  const std::int64_t width = a.Source->Width;
  const std::int64_t height = a.Source->Height;
  const std::int64_t c = a.Columns;
  const ZoBlurRows rows = BlurRows(a);
  const ZoByteBlurSizes sizes = *Sizes(a, rows);
  auto* bytes = static_cast<std::uint8_t*>(block);
  const ZoByteBlurScratch s{
      reinterpret_cast<ZoRGBA*>(bytes), reinterpret_cast<std::int64_t*>(bytes + sizes.Ring),
      reinterpret_cast<ZoSums*>(bytes + sizes.Ring + sizes.Keys),
      reinterpret_cast<ZoRGBA*>(bytes + sizes.Ring + sizes.Keys + sizes.Columns)};
  std::fill(s.Keys, s.Keys + rows.Slots, INT64_MIN);
  std::fill(s.Columns, s.Columns + (std::int64_t{a.Width} + 2 * c + 1), ZoSums{});
  // Column sums of the kept columns, and of the column left of the first window.
  ZoSums* const kept = s.Columns + (rows.First - (a.X - c - 1));
  const ZoSums* const left = s.Columns;
  const auto slotOf = [&](std::int64_t key) {
    return s.Ring + Wrapped(key, rows.Slots) * rows.Span;
  };
  const auto fill = [&](std::int64_t key) {
    const std::int64_t slot = Wrapped(key, rows.Slots);
    FillBlurSlot(a, rows, a.Wrap ? Wrapped(key, height) : key, s.Ring + slot * rows.Span,
                 [&](std::int32_t x, std::int32_t y, std::int32_t n, ZoRGBA* out) {
                   ReadRow(*a.Source, x, y, n, out);
                 });
    s.Keys[slot] = key;
  };
  // Adds (sign 1) or removes (sign -1) a kept row from the column sums.
  const auto count = [&](std::int64_t key, double sign) {
    const ZoRGBA* row = slotOf(key);
    const double* units = terms.Units.data();
    for (std::int64_t i = 0; i < rows.Span; ++i) {
      kept[i] += ZoSums{units[row[i].Blue], units[row[i].Green], units[row[i].Red],
                        units[row[i].Alpha]} *
                 sign;
    }
  };
  // The direct loop's float sums of pixel x, for the rare pixels the bound cannot settle. A
  // window that covers the whole bitmap is the same for every pixel, so the last one is kept.
  std::int64_t last[4] = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
  float lastSums[4] = {};
  const auto direct = [&](std::int64_t x, const ZoBlurWindow& window, float* sums) {
    const std::int64_t left = a.Wrap ? x - c : std::max<std::int64_t>(0, x - c);
    const std::int64_t right = a.Wrap ? x + c : std::min<std::int64_t>(width - 1, x + c);
    const std::int64_t key[4] = {window.Top, window.Bottom, left, right};
    if (std::equal(key, key + 4, last)) {
      std::copy(lastSums, lastSums + 4, sums);
      return;
    }
    std::fill(sums, sums + 4, 0.0f);
    for (std::int64_t sy = window.Top; sy <= window.Bottom; ++sy) {
      const ZoRGBA* row = slotOf(sy);
      for (std::int64_t sx = left; sx <= right; ++sx) {
        const ZoRGBA& p = row[sx - rows.First];
        sums[0] += terms.Value[p.Blue];
        sums[1] += terms.Value[p.Green];
        sums[2] += terms.Value[p.Red];
        sums[3] += terms.Value[p.Alpha];
      }
    }
    std::copy(key, key + 4, last);
    std::copy(sums, sums + 4, lastSums);
  };
  ZoBlurWindow window = BlurWindow(a, a.Y);
  for (std::int64_t key = window.Top; key <= window.Bottom; ++key) {
    fill(key);
    count(key, 1);
  }
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    if (y > a.Y) {
      const ZoBlurWindow next = BlurWindow(a, y);
      // The leaving row still sits in its slot, which the entering row may take.
      if (next.Top > window.Top) count(window.Top, -1);
      if (next.Bottom > window.Bottom) {
        fill(next.Bottom);
        count(next.Bottom, 1);
      }
      window = next;
    }
    const std::int64_t rowCount = window.Bottom - window.Top + 1;
    ZoSums sum{};
    for (std::int64_t i = 1; i <= 2 * c + 1; ++i) sum += left[i];
    // Only the pixels near the left and right edges have other counts than their neighbours.
    std::int64_t lastCount = 0;
    float reciprocal = 0.0f;
    double scale = 0.0;
    double spread = -1.0;
    for (std::int64_t x = a.X; x < a.X + a.Width; ++x) {
      if (x > a.X) sum += left[x - a.X + 2 * c + 1] - left[x - a.X];
      const std::int64_t n = rowCount * BlurColumnCount(a, x);
      if (n != lastCount) {
        lastCount = n;
        reciprocal = 1.0f / static_cast<float>(n);
        scale = static_cast<double>(reciprocal) * kFloatToByte * kUnit;
        spread = Spread(n);
      }
      // The sums are never negative, and ToUInt8 stops at 255.
      const ZoSums value = sum * scale;
      ZoSums low = value * (1.0 - spread);
      ZoSums high = value * (1.0 + spread);
      low = low < 255.0 ? low : 255.0;
      high = high < 255.0 ? high : 255.0;
      const ZoBytes out = __builtin_convertvector(low, ZoBytes);
      const ZoBytes apart = out ^ __builtin_convertvector(high, ZoBytes);
      if (spread >= 0.0 && (apart[0] | apart[1] | apart[2] | apart[3]) == 0) {
        s.Out[x - a.X] = ZoRGBA(static_cast<std::uint8_t>(out[2]), static_cast<std::uint8_t>(out[1]),
                                static_cast<std::uint8_t>(out[0]), static_cast<std::uint8_t>(out[3]));
      } else {
        float sums[4];
        direct(x, window, sums);
        s.Out[x - a.X] = ZoRGBA(Stored(sums[2], reciprocal), Stored(sums[1], reciprocal),
                                Stored(sums[0], reciprocal), Stored(sums[3], reciprocal));
      }
    }
    WriteRow(*a.Bitmap, a.X, static_cast<std::int32_t>(y), a.Width, s.Out);
  }
}

}  // namespace picta::filters
