// Steps of the AVX2 colour kernels: four colours at a time in double precision, each float
// checked to be the one the extended-precision methods give (see SureFloat). For files built
// with AVX2 code only.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include <picta/image/colour/colour_matrix.h>
#include <picta/image/colour/gamma.h>

namespace picta::avx2_steps {

// Red, green and blue (or D, E and F) of the four colours.
struct Channels {
  __m128 A;
  __m128 B;
  __m128 C;
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Magnitude(__m256d x) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
}

// A product of two floats is exact in double as in extended precision, so only sums, roots
// and quotients round. Each float below is the one that every value within a bound of both
// roads' errors rounds to; rounding is monotonic and the boundaries between floats are
// doubles, so the bound's two ends settle it. sure is cleared where they differ.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 SureFloat(__m256d x, __m256d error,
                                                                    __m128& sure) {
  const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(x, error));
  sure = _mm_and_ps(sure, _mm_cmpeq_ps(_mm256_cvtpd_ps(_mm256_sub_pd(x, error)), high));
  return high;
}

// Three terms: double rounds twice by at most 2^-53 of the terms' magnitudes, extended by
// 2^-64; 2^-51 bounds both with room for the bound's own rounding.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 SureSum(__m256d p, __m256d q, __m256d r,
                                                                  __m128& sure) {
  const __m256d magnitude = _mm256_add_pd(_mm256_add_pd(Magnitude(p), Magnitude(q)), Magnitude(r));
  return SureFloat(_mm256_add_pd(_mm256_add_pd(p, q), r),
                   _mm256_mul_pd(magnitude, _mm256_set1_pd(0x1p-51)), sure);
}

// Each colour times m, as ZoExtendedSums's column sums give it.
[[gnu::target("avx2"), gnu::always_inline]] inline Channels Multiply(const ZoColourMatrix& m,
                                                                     const Channels& in,
                                                                     __m128& sure) {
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

// The entries of table at the four indices. Loads one by one: gathers are slower on many
// processors.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 Look(const float* table, __m128i index) {
  alignas(16) std::int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
  return _mm_setr_ps(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
}

// ByteOf(Encoded(value)) for values below 2; from 2 up, and NaN, go to GammaEncode, so they
// are left unsure.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i EncodedByte(__m128 value, __m128& sure) {
  const __m128 below = _mm_cmplt_ps(value, _mm_set1_ps(2.0f));
  sure = _mm_and_ps(sure, below);
  // Entry 0 for values not above 0, and for those left unsure.
  const __m128 inside = _mm_and_ps(below, _mm_cmpgt_ps(value, _mm_setzero_ps()));
  const __m128i index = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(value, _mm_set1_ps(4096.0f))),
                                      _mm_castps_si128(inside));
  const __m128 encoded = Look(GammaEncodeTable.data(), index);
  const __m128 scaled = _mm_mul_ps(encoded, _mm_set1_ps(std::bit_cast<float>(0x437FFFF9u)));
  // max gives 0 for NaN, as ByteOf does for anything not above 0.
  return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

}  // namespace picta::avx2_steps
