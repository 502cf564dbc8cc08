// Brightness equalisation: the luminance of every pixel pulled part of the way toward the
// histogram-equalised luminance of the whole image.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <picta/image/float_pixels.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/operation_area.h>
#include <picta/image/tone/lookup_table.h>

namespace picta {
namespace {

using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

constexpr std::int32_t kEqualiserBins = 16384;
// Of the distance to the equalised luminance, the share that a pixel moves.
constexpr float kEqualiserShare = 0.25f;

struct ZoEqualiseArea : ZoOperationArea {
  const float* Table = nullptr;
};

// The luminance a pixel of that luminance moves to: the table is read at the nearest entry,
// halves up, of the luminance limited to 0 .. 1.
float Equalised(float luminance, const float* table) {
  const float limited = luminance > 0.0f ? (luminance < 1.0f ? luminance : 1.0f) : 0.0f;
  const auto index =
      static_cast<std::int32_t>(std::round(static_cast<float>(kEqualiserBins - 1) * limited));
  return kEqualiserShare * table[index] + (1.0f - kEqualiserShare) * luminance;
}

void EqualisePixel(ZoRGBAHDR& c, const float* table) {
  c.ScaleToLuminance(Equalised(Luminance(c), table));
}

#if defined(__SSE2__)
// Four standard 32-bit pixels at once, step by step as EqualisePixel takes them through
// ZoRGBAHDR (ZoRGBA) and ZoRGBA (ZoRGBAHDR): each vector operation rounds as its scalar
// counterpart does, and the minima, maxima and selections give what the scalar comparisons
// give for the values that bytes lead to (finite, luminance not negative).
void EqualiseFour(std::uint8_t* pixels, const float* table) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128 toFloat = _mm_set1_ps(kByteToFloat);
  const __m128 blue = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bytes, low)), toFloat);
  const __m128 green =
      _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(bytes, 8), low)), toFloat);
  const __m128 red =
      _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(bytes, 16), low)), toFloat);
  const __m128 alpha = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(bytes, 24)), toFloat);
  // Luminance: 0.299 red + 0.587 green, then + 0.114 blue.
  const __m128 luminance =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.299f), red),
                            _mm_mul_ps(_mm_set1_ps(0.587f), green)),
                 _mm_mul_ps(_mm_set1_ps(0.114f), blue));
  // The nearest entry, halves up: the fraction of a float is exact.
  const __m128 zero = _mm_setzero_ps();
  const __m128 position = _mm_mul_ps(_mm_set1_ps(static_cast<float>(kEqualiserBins - 1)),
                                     _mm_min_ps(_mm_max_ps(luminance, zero), _mm_set1_ps(1.0f)));
  const __m128i whole = _mm_cvttps_epi32(position);
  const __m128 up =
      _mm_cmpge_ps(_mm_sub_ps(position, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
  alignas(16) std::int32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index),
                  _mm_sub_epi32(whole, _mm_castps_si128(up)));
  const __m128 entry = _mm_setr_ps(table[index[0]], table[index[1]], table[index[2]],
                                   table[index[3]]);
  const __m128 target =
      _mm_max_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(kEqualiserShare), entry),
                            _mm_mul_ps(_mm_set1_ps(1.0f - kEqualiserShare), luminance)),
                 zero);
  // ScaleToLuminance: too dark a colour becomes a grey of the target.
  const __m128 scales = _mm_cmpgt_ps(luminance, _mm_set1_ps(kLuminanceEpsilon));
  const __m128 divisor =
      _mm_or_ps(_mm_and_ps(scales, luminance), _mm_andnot_ps(scales, _mm_set1_ps(1.0f)));
  const __m128 factor = _mm_div_ps(target, divisor);
  const auto scaled = [&](__m128 channel) {
    return _mm_or_ps(_mm_and_ps(scales, _mm_mul_ps(channel, factor)),
                     _mm_andnot_ps(scales, target));
  };
  // ZoRGBA::ToUInt8: value x 255.9999 truncated, limited to 0 .. 255.
  const auto byte = [&](__m128 value) {
    const __m128 p = _mm_mul_ps(value, _mm_set1_ps(std::bit_cast<float>(0x437FFFF9u)));
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(p, zero), _mm_set1_ps(255.0f)));
  };
  const __m128i result = _mm_or_si128(
      _mm_or_si128(byte(scaled(blue)), _mm_slli_epi32(byte(scaled(green)), 8)),
      _mm_or_si128(_mm_slli_epi32(byte(scaled(red)), 16), _mm_slli_epi32(byte(alpha), 24)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), result);
}
#endif

void EqualiseRows(ZoEqualiseArea& area) {
  ZoBitmap& bitmap = *area.Bitmap;
  const float* table = area.Table;
  const auto visit = [table](ZoRGBAHDR& c) { EqualisePixel(c, table); };
  if (!IsStandardRgba(bitmap)) {
    TransformFloatPixels(bitmap, area.X, area.Y, area.Width, area.Height, visit);
    return;
  }
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    std::int32_t x = 0;
#if defined(__SSE2__)
    std::uint8_t* row = bitmap.PixelAddress(area.X, y);
    for (; x + 4 <= area.Width; x += 4) EqualiseFour(row + std::ptrdiff_t{x} * 4, table);
#endif
    TransformFloatPixels(bitmap, area.X + x, y, area.Width - x, 1, visit);
  }
}

}  // namespace

bool ZoBitmap::EqualiseBrightness(ZoColourAttribute, std::int32_t areaX, std::int32_t areaY,
                                  std::int32_t areaWidth, std::int32_t areaHeight) {
  if (!ClipArea(areaX, areaY, areaWidth, areaHeight)) return false;
  const ZoPixelFormat format = PixelFormatDescriptor.Format;
  if (format != PIXEL_FORMAT_RGBA && format != PIXEL_FORMAT_RGBA_HDR) return false;
  auto areas = AllocateOperationAreas<ZoEqualiseArea>(
      NumOperationAreas(NumOperationThreads(), areaHeight), this, areaX, areaY, areaWidth,
      areaHeight);
  // A bitmap without pixels has nothing to equalise.
  if (Width < 1 || Height < 1) return true;
  std::unique_ptr<float[]> table = AllocateTable(kEqualiserBins);
  if (!areas || table == nullptr ||
      !Histogram(table.get(), kEqualiserBins, true, ATTRIBUTE_LUMINANCE)) {
    return false;
  }

  float sum = 0.0f;
  for (std::int32_t j = 0; j < kEqualiserBins; ++j) table[j] = sum += table[j];
  // The first bin's share is taken out and the rest rescaled to end at 1. When the first bin
  // holds everything, nothing is left to spread and every entry is 0.
  const float first = table[0];
  const float spread = 1.0f - first;
  const float rescale = spread > 0.0f ? 1.0f / spread : 0.0f;
  for (std::int32_t j = 0; j < kEqualiserBins; ++j) table[j] = (table[j] - first) * rescale;

  areas.First().Table = table.get();
  RunOperationAreas(areas, EqualiseRows);
  return true;
}

}  // namespace picta
