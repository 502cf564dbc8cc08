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
#include <cstring>

#include <picta/image/filters/blur_area.h>

namespace picta::filters {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;

constexpr float kByteToFloat = std::bit_cast<float>(0x3B808081u);
constexpr double kUnit = 0x1p-31;

// Sums of the four channels in units of 2^-31: whole numbers, exact in doubles below 2^53.
typedef double ZoSums __attribute__((vector_size(32)));
typedef std::int32_t ZoBytes __attribute__((vector_size(16)));
typedef std::uint8_t ZoPacked __attribute__((vector_size(4)));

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

// The slots of the ring: one more than the window's rows, so that a row can enter before the
// one it replaces has left.
std::int64_t Slots(const ZoBlurRows& rows) { return rows.Slots + 1; }

struct ZoByteBlurScratch {
  ZoRGBA* Ring;
  std::int64_t* Keys;
  // Per channel of every column from X - Columns - 1 to X + Width + Columns - 1: the sum over
  // the window's rows, 0 for the columns outside the bitmap.
  ZoSums* Columns;
  ZoRGBA* Out;
  const ZoRGBA** Window;  // the kept rows of the current window, top to bottom
};

struct ZoByteBlurSizes {
  std::uint64_t Ring, Keys, Columns, Out, Window;
};

std::optional<ZoByteBlurSizes> Sizes(const ZoBlurArea& a, const ZoBlurRows& rows) {
  const auto ring = LineBytes(static_cast<std::uint64_t>(Slots(rows)) *
                                  static_cast<std::uint64_t>(rows.Span),
                              sizeof(ZoRGBA));
  const auto keys = LineBytes(static_cast<std::uint64_t>(Slots(rows)), sizeof(std::int64_t));
  const auto columns =
      LineBytes(4 * (static_cast<std::uint64_t>(a.Width) + 2 * static_cast<std::uint64_t>(a.Columns) + 1),
                sizeof(double));
  const auto out = LineBytes(static_cast<std::uint64_t>(a.Width), sizeof(ZoRGBA));
  const auto window = LineBytes(static_cast<std::uint64_t>(Slots(rows)), sizeof(ZoRGBA*));
  if (!ring || !keys || !columns || !out || !window) return std::nullopt;
  return ZoByteBlurSizes{*ring, *keys, *columns, *out, *window};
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
  return sizes->Ring + sizes->Keys + sizes->Columns + sizes->Out + sizes->Window;
}

void ByteBlurSlice(ZoBlurArea& a, void* block) {
  const ZoByteTerms& terms = Terms();
  const std::int64_t width = a.Source->Width;
  const std::int64_t height = a.Source->Height;
  const std::int64_t c = a.Columns;
  const ZoBlurRows rows = BlurRows(a);
  const ZoByteBlurSizes sizes = *Sizes(a, rows);
  auto* bytes = static_cast<std::uint8_t*>(block);
  const std::uint64_t keys = sizes.Ring;
  const ZoByteBlurScratch s{reinterpret_cast<ZoRGBA*>(bytes),
                            reinterpret_cast<std::int64_t*>(bytes + keys),
                            reinterpret_cast<ZoSums*>(bytes + keys + sizes.Keys),
                            reinterpret_cast<ZoRGBA*>(bytes + keys + sizes.Keys + sizes.Columns),
                            reinterpret_cast<const ZoRGBA**>(bytes + keys + sizes.Keys +
                                                             sizes.Columns + sizes.Out)};
  const std::int64_t slots = Slots(rows);
  std::fill(s.Keys, s.Keys + slots, INT64_MIN);
  std::fill(s.Columns, s.Columns + (std::int64_t{a.Width} + 2 * c + 1), ZoSums{});
  // Column sums of the kept columns, and of the column left of the first window.
  ZoSums* const kept = s.Columns + (rows.First - (a.X - c - 1));
  const ZoSums* const left = s.Columns;
  const auto slotOf = [&](std::int64_t key) -> const ZoRGBA* {
    return s.Ring + Wrapped(key, slots) * rows.Span;
  };
  const auto fill = [&](std::int64_t key) {
    const std::int64_t slot = Wrapped(key, slots);
    FillBlurSlot(a, rows, a.Wrap ? Wrapped(key, height) : key, s.Ring + slot * rows.Span,
                 [&](std::int32_t x, std::int32_t y, std::int32_t n, ZoRGBA* out) {
                   ReadRow(*a.Source, x, y, n, out);
                 });
    s.Keys[slot] = key;
  };
  // Moves the column sums on by a row: adds one that enters, removes one that leaves.
  const double* units = terms.Units.data();
#define PICTA_UNITS(p) ZoSums{units[(p).Blue], units[(p).Green], units[(p).Red], units[(p).Alpha]}
  const auto add = [&](std::int64_t key) {
    const ZoRGBA* row = slotOf(key);
    for (std::int64_t i = 0; i < rows.Span; ++i) kept[i] += PICTA_UNITS(row[i]);
  };
  const auto remove = [&](std::int64_t key) {
    const ZoRGBA* row = slotOf(key);
    for (std::int64_t i = 0; i < rows.Span; ++i) kept[i] -= PICTA_UNITS(row[i]);
  };
  const auto replace = [&](std::int64_t leaving, std::int64_t entering) {
    const ZoRGBA* out = slotOf(leaving);
    const ZoRGBA* in = slotOf(entering);
    for (std::int64_t i = 0; i < rows.Span; ++i) kept[i] += PICTA_UNITS(in[i]) - PICTA_UNITS(out[i]);
  };
#undef PICTA_UNITS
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
    for (std::int64_t sy = 0; sy <= window.Bottom - window.Top; ++sy) {
      const ZoRGBA* row = s.Window[sy];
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
    add(key);
  }
  for (std::int64_t y = a.Y; y < a.Y + a.Height; ++y) {
    if (y > a.Y) {
      const ZoBlurWindow next = BlurWindow(a, y);
      const bool leaves = next.Top > window.Top;
      const bool enters = next.Bottom > window.Bottom;
      if (enters) fill(next.Bottom);
      if (leaves && enters) {
        replace(window.Top, next.Bottom);
      } else if (leaves) {
        remove(window.Top);
      } else if (enters) {
        add(next.Bottom);
      }
      window = next;
    }
    const std::int64_t rowCount = window.Bottom - window.Top + 1;
    for (std::int64_t i = 0; i < rowCount; ++i) s.Window[i] = slotOf(window.Top + i);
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
      std::uint64_t halves[2];
      std::memcpy(halves, &apart, sizeof halves);
      if (spread >= 0.0 && (halves[0] | halves[1]) == 0) {
        // Lanes in the order of a ZoRGBA's bytes.
        const ZoPacked packed = __builtin_convertvector(out, ZoPacked);
        std::memcpy(static_cast<void*>(s.Out + (x - a.X)), &packed, sizeof packed);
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
