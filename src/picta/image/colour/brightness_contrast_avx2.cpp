#include <picta/image/colour/brightness_contrast_avx2.h>

#include <immintrin.h>

#include <atomic>
#include <bit>

#include <picta/image/colour/colour_matrix.h>
#include <picta/image/colour/gamma.h>
#include <picta/maths/constants.h>

namespace picta::brightness_contrast {
namespace {

// Red, green and blue (or D, E and F) of the four colours.
struct Channels {
  __m128 A;
  __m128 B;
  __m128 C;
};

[[gnu::target("avx2"), gnu::always_inline]] inline
__m256d Magnitude(__m256d x) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
}

// A product of two floats is exact in double as in extended precision, so only sums, roots
// and quotients round. Each float below is the one that every value within a bound of both
// roads' errors rounds to; rounding is monotonic and the boundaries between floats are
// doubles, so the bound's two ends settle it. sure is cleared where they differ.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m128 SureFloat(__m256d x, __m256d error, __m128& sure) {
  const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(x, error));
  sure = _mm_and_ps(sure, _mm_cmpeq_ps(_mm256_cvtpd_ps(_mm256_sub_pd(x, error)), high));
  return high;
}

// Three terms: double rounds twice by at most 2^-53 of the terms' magnitudes, extended by
// 2^-64; 2^-51 bounds both with room for the bound's own rounding.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m128 SureSum(__m256d p, __m256d q, __m256d r, __m128& sure) {
  const __m256d magnitude =
      _mm256_add_pd(_mm256_add_pd(Magnitude(p), Magnitude(q)), Magnitude(r));
  return SureFloat(_mm256_add_pd(_mm256_add_pd(p, q), r),
                   _mm256_mul_pd(magnitude, _mm256_set1_pd(0x1p-51)), sure);
}

// Each colour times m, as ZoExtendedSums's column sums give it.
[[gnu::target("avx2"), gnu::always_inline]] inline
Channels Multiply(const ZoColourMatrix& m, const Channels& in, __m128& sure) {
  const __m256d a = _mm256_cvtps_pd(in.A);
  const __m256d b = _mm256_cvtps_pd(in.B);
  const __m256d c = _mm256_cvtps_pd(in.C);
  __m128 out[3];
  for (int j = 0; j < 3; ++j) {
    out[j] = SureSum(_mm256_mul_pd(a, _mm256_set1_pd(m.M[0][j])),
                     _mm256_mul_pd(b, _mm256_set1_pd(m.M[1][j])),
                     _mm256_mul_pd(c, _mm256_set1_pd(m.M[2][j])), sure);
  }
  return {out[0], out[1], out[2]};
}

// The squared length of each DEF value, rounded to float from double as ScaleBrightness does.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m128 DoubleSquaredLength(const Channels& def) {
  const __m256d d = _mm256_cvtps_pd(def.A);
  const __m256d e = _mm256_cvtps_pd(def.B);
  const __m256d f = _mm256_cvtps_pd(def.C);
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d, d), _mm256_mul_pd(e, e)),
                                       _mm256_mul_pd(f, f)));
}

// The entries of table at the four indices. Loads one by one: gathers are slower on many
// processors.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m128 Look(const float* table, __m128i index) {
  alignas(16) std::int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
  return _mm_setr_ps(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
}

[[gnu::target("avx2"), gnu::always_inline]] inline
Channels Decode(const ZoByteGamma& gamma, __m128i red, __m128i green, __m128i blue) {
  return {Look(gamma.Linear, red), Look(gamma.Linear, green), Look(gamma.Linear, blue)};
}

// ByteOf(Encoded(value)) for values below 2; from 2 up, and NaN, go to GammaEncode, so they
// are left unsure.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m128i EncodedByte(__m128 value, __m128& sure) {
  const __m128 below = _mm_cmplt_ps(value, _mm_set1_ps(2.0f));
  sure = _mm_and_ps(sure, below);
  // Entry 0 for values not above 0, and for those left unsure.
  const __m128 inside = _mm_and_ps(below, _mm_cmpgt_ps(value, _mm_setzero_ps()));
  const __m128i index = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(value, _mm_set1_ps(4096.0f))),
                                      _mm_castps_si128(inside));
  const __m128 encoded = Look(GammaEncodeTable.data(), index);
  const __m128 scaled = _mm_mul_ps(encoded, _mm_set1_ps(std::bit_cast<float>(0x437FFFF9u)));
  // max gives 0 for NaN, as ByteOf does for anything not above 0.
  return _mm_cvttps_epi32(
      _mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

std::atomic<bool> g_avx2Allowed{true};

}  // namespace

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && g_avx2Allowed.load(std::memory_order_relaxed);
}

void AllowAvx2(bool allowed) { g_avx2Allowed.store(allowed, std::memory_order_relaxed); }

[[gnu::target("avx2")]] void BrightnessThenContrastAvx2(const ZoByteGamma& gamma, float factor,
                                                        float contrast, ZoByteQuad& quad) {
  // Groups of four colours, each step taken for every group in turn, so that the groups' long
  // chains of dependent steps overlap.
  constexpr int kGroups = kAvx2Colours / 4;
  alignas(16) std::int32_t bytes[3][kAvx2Colours];
  for (int i = 0; i < kAvx2Colours; ++i) {
    for (int c = 0; c < 3; ++c) bytes[c][i] = quad.Colours[i][c];
  }
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  const __m128 epsilon = _mm_set1_ps(numina::Epsilon);
  const __m128 f = _mm_set1_ps(factor);
  const __m128 half = _mm_set1_ps(0.5f);
  __m128i blue[kGroups], green[kGroups], red[kGroups];
  __m128 sure[kGroups];
  Channels def[kGroups], rgb[kGroups];
#define PICTA_EACH_GROUP _Pragma("GCC unroll 8") for (int g = 0; g < kGroups; ++g)
  PICTA_EACH_GROUP {
    const auto at = [&bytes, g](int c) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes[c] + 4 * g));
    };
    blue[g] = at(0);
    green[g] = at(1);
    red[g] = at(2);
    sure[g] = all;
  }

  // Brightness: the DEF value scaled unless it is too short to count.
  PICTA_EACH_GROUP def[g] = Multiply(RGBToDEF, Decode(gamma, red[g], green[g], blue[g]), sure[g]);
  PICTA_EACH_GROUP {
    const __m128i scaled = _mm_castps_si128(_mm_cmpgt_ps(DoubleSquaredLength(def[g]), epsilon));
    const Channels scaledDef = {_mm_mul_ps(def[g].A, f), _mm_mul_ps(def[g].B, f),
                                _mm_mul_ps(def[g].C, f)};
    rgb[g] = Multiply(DEFToRGB, scaledDef, sure[g]);
    red[g] = _mm_blendv_epi8(red[g], EncodedByte(rgb[g].A, sure[g]), scaled);
    green[g] = _mm_blendv_epi8(green[g], EncodedByte(rgb[g].B, sure[g]), scaled);
    blue[g] = _mm_blendv_epi8(blue[g], EncodedByte(rgb[g].C, sure[g]), scaled);
  }

  // Contrast: the length of the DEF value moved away from mid grey.
  PICTA_EACH_GROUP def[g] = Multiply(RGBToDEF, Decode(gamma, red[g], green[g], blue[g]), sure[g]);
  PICTA_EACH_GROUP {
    const __m256d d = _mm256_cvtps_pd(def[g].A);
    const __m256d e = _mm256_cvtps_pd(def[g].B);
    const __m256d h = _mm256_cvtps_pd(def[g].C);
    const __m128 squared =
        SureSum(_mm256_mul_pd(d, d), _mm256_mul_pd(e, e), _mm256_mul_pd(h, h), sure[g]);
    // Within 2^-53 of the root, which the extended one is within 2^-64 of.
    const __m256d root = _mm256_sqrt_pd(_mm256_cvtps_pd(squared));
    const __m128 brightness =
        SureFloat(root, _mm256_mul_pd(root, _mm256_set1_pd(0x1p-51)), sure[g]);
    __m128 target =
        _mm_add_ps(_mm_mul_ps(_mm_sub_ps(brightness, half), _mm_set1_ps(contrast)), half);
    target = _mm_andnot_ps(_mm_cmplt_ps(target, _mm_setzero_ps()), target);
    const __m128 longer = _mm_cmpgt_ps(squared, epsilon);
    // The root's error and the rounding of each quotient; only longer values are divided.
    const __m256d quotient = _mm256_div_pd(_mm256_cvtps_pd(target), root);
    __m128 quotientSure = all;
    const __m128 k = SureFloat(
        quotient, _mm256_mul_pd(Magnitude(quotient), _mm256_set1_pd(0x1p-50)), quotientSure);
    sure[g] = _mm_and_ps(sure[g], _mm_or_ps(quotientSure, _mm_andnot_ps(longer, all)));
    def[g] = {_mm_blendv_ps(target, _mm_mul_ps(def[g].A, k), longer),
              _mm_blendv_ps(def[g].B, _mm_mul_ps(def[g].B, k), longer),
              _mm_blendv_ps(def[g].C, _mm_mul_ps(def[g].C, k), longer)};
  }
  PICTA_EACH_GROUP {
    rgb[g] = Multiply(DEFToRGB, def[g], sure[g]);
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes[0] + 4 * g), EncodedByte(rgb[g].C, sure[g]));
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes[1] + 4 * g), EncodedByte(rgb[g].B, sure[g]));
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes[2] + 4 * g), EncodedByte(rgb[g].A, sure[g]));
  }
#undef PICTA_EACH_GROUP
  for (int i = 0; i < kAvx2Colours; ++i) {
    for (int c = 0; c < 3; ++c) quad.Colours[i][c] = static_cast<std::uint8_t>(bytes[c][i]);
    quad.Sure[i] = ((_mm_movemask_ps(sure[i / 4]) >> (i % 4)) & 1) != 0;
  }
}

}  // namespace picta::brightness_contrast
