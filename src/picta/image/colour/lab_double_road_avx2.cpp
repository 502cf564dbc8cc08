/*
 * Converts a small batch of colours to L*a*b* and back to bytes, one colour per vector lane,
 * computing in double and rounding each step to float. A mask named sure starts with all lanes set
 * and is narrowed by each step whose float cannot be settled within its error bound.
 * LabOfLinearAvx2 gives the L*a*b* values, the caller may change them, and BytesOfLabAvx2 takes
 * them on to bytes. Both return the mask as bits, and the output of a lane whose bit is clear must
 * not be used. The code needs a processor with AVX2, which the caller has to check first.
 */
#include <picta/image/colour/lab_double_road_avx2.h>

#include <immintrin.h>

#include <picta/image/colour/avx2_steps.h>
#include <picta/image/colour/colour_matrix.h>
#include <picta/image/colour/lab_constants.h>

namespace picta::lab_double_road {
namespace {

using namespace avx2_steps;
using namespace lab;

// The bounds are those of the one-colour road, where each is explained.
constexpr double kRounding = 0x1p-51;

// The target attribute lets these helpers use AVX2 in a build that does not enable it globally; a
// function they are inlined into needs the same target.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Wide(double value) {
  return _mm256_set1_pd(value);
}

// Widening a float to double is exact, so it adds nothing to an error bound.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Double(__m128 value) {
  return _mm256_cvtps_pd(value);
}

// a + b to floats; where the two-sum steps find the double sum exact, without a bound.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 SettleSum(__m256d a, __m256d b,
                                                                    __m256d bound, __m128& sure) {
  // With a = 58 and b = -16, s is 42 and back is -16; both differences come to 0, so the sum is
  // exact and its bound is dropped.
  const __m256d s = _mm256_add_pd(a, b);
  const __m256d back = _mm256_sub_pd(s, a);
  const __m256d error =
      _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, back)), _mm256_sub_pd(b, back));
  // The ordered comparison is false for NaN, so such a lane keeps its bound instead of passing as
  // exact.
  const __m256d exact = _mm256_cmp_pd(error, _mm256_setzero_pd(), _CMP_EQ_OQ);
  return SureFloat(s, _mm256_andnot_pd(exact, bound), sure);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m128 Quotient(__m128 a, float b,
                                                                   __m128& sure) {
  const __m256d q = _mm256_div_pd(Double(a), Wide(b));
  return SureFloat(q, _mm256_mul_pd(Magnitude(q), Wide(kRounding)), sure);
}

// The cube root estimate above the linear limit, the line below it. The third of t's bits is
// taken in double: (bits + 0.5) / 3 lies at least a sixth from a whole number, far more than
// the product's error, so truncation gives the integer quotient.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 Compress(__m128 t, __m128& sure) {
  // AVX2 has no integer division, hence the detour. For t = 1 the bits are 1065353216, (bits +
  // 0.5) / 3 is about 355117738.83, and truncation gives 355117738, as the integer division does.
  const __m256d bits = _mm256_cvtepi32_pd(_mm_castps_si128(t));
  const __m128i third =
      _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(bits, Wide(0.5)), Wide(1.0 / 3.0)));
  const __m256d c = Double(_mm_castsi128_ps(
      _mm_add_epi32(third, _mm_set1_epi32(static_cast<std::int32_t>(kCubeRootBias)))));
  const __m256d q = _mm256_div_pd(Double(t), _mm256_mul_pd(c, c));
  const __m256d d = _mm256_sub_pd(c, q);
  const __m256d m = _mm256_mul_pd(d, Wide(kThird));
  const __m256d r = _mm256_sub_pd(c, m);
  // One magnitude for each rounded step: the quotient, the difference, the third and the result.
  // The square of c is exact in double.
  const __m256d cubeError = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(Magnitude(q), Magnitude(d)),
                                                        _mm256_add_pd(Magnitude(m), Magnitude(r))),
                                          Wide(kRounding));
  // Both branches are computed for all lanes, each with a mask of its own. Passing sure to them
  // directly would let doubt in the branch a lane does not use clear that lane.
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  __m128 cubeSure = all;
  const __m128 cube = SureFloat(r, cubeError, cubeSure);
  const __m256d v =
      _mm256_add_pd(_mm256_mul_pd(Wide(kLinearSlope), Double(t)), Wide(kLinearOffset));
  __m128 lineSure = all;
  const __m128 line = SureFloat(v, _mm256_mul_pd(Magnitude(v), Wide(kRounding)), lineSure);
  const __m128 above = _mm_cmpgt_ps(t, _mm_set1_ps(kLinearLimit));
  // The same comparison picks the value and its mask, so a lane answers only for the branch it
  // takes.
  sure = _mm_and_ps(sure, _mm_blendv_ps(lineSure, cubeSure, above));
  return _mm_blendv_ps(line, cube, above);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m128 Expand(__m128 f, __m128& sure) {
  const __m256d wide = Double(f);
  // The square of a float is exact in double, so only the second multiplication rounds and one
  // magnitude bounds it.
  const __m256d cubed = _mm256_mul_pd(_mm256_mul_pd(wide, wide), wide);
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  __m128 cubeSure = all;
  const __m128 cube = SureFloat(cubed, _mm256_mul_pd(Magnitude(cubed), Wide(kRounding)), cubeSure);
  const __m256d v =
      _mm256_mul_pd(_mm256_sub_pd(wide, Wide(kLinearOffset)), Wide(kInverseLinearSlope));
  // Uses the sum of the magnitudes of f and the offset, not their difference: near the offset the
  // difference almost vanishes, and the bound would shrink with it.
  const __m256d lineError =
      _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(Magnitude(wide), Wide(kLinearOffset)),
                                                Wide(kInverseLinearSlope)),
                                  Magnitude(v)),
                    Wide(kRounding));
  __m128 lineSure = all;
  const __m128 line = SureFloat(v, lineError, lineSure);
  const __m128 above = _mm_cmpgt_ps(f, _mm_set1_ps(kCubeLimit));
  sure = _mm_and_ps(sure, _mm_blendv_ps(lineSure, cubeSure, above));
  return _mm_blendv_ps(line, cube, above);
}

// factor x (a - b), as in the one-colour road.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 Difference(float factor, __m128 a,
                                                                     __m128 b, __m128& sure) {
  // Equal a and b give an exact 0, so a colour whose three compressed values agree gets a* and b*
  // of 0 without doubt.
  const __m256d wa = Double(a);
  const __m256d wb = Double(b);
  const __m256d bound =
      _mm256_mul_pd(_mm256_add_pd(Magnitude(wa), Magnitude(wb)), Wide(factor * kRounding));
  return SettleSum(_mm256_mul_pd(Wide(factor), wa), _mm256_mul_pd(Wide(-double{factor}), wb), bound,
                   sure);
}

// a x scale + b.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 ScaledSum(__m128 a, float scale, __m128 b,
                                                                    __m128& sure) {
  // The product of two floats fits a double exactly; only the addition rounds.
  const __m256d p = _mm256_mul_pd(Double(a), Wide(scale));
  const __m256d wb = Double(b);
  return SureFloat(_mm256_add_pd(p, wb),
                   _mm256_mul_pd(_mm256_add_pd(Magnitude(p), Magnitude(wb)), Wide(kRounding)),
                   sure);
}

// An unaligned load, so callers may pass ordinary float arrays.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 Load(
    const float (&values)[kAvx2Colours]) {
  return _mm_loadu_ps(values);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m128 SureAll() {
  return _mm_castsi128_ps(_mm_set1_epi32(-1));
}

}  // namespace

[[gnu::target("avx2")]] int LabOfLinearAvx2(const float (&red)[kAvx2Colours],
                                            const float (&green)[kAvx2Colours],
                                            const float (&blue)[kAvx2Colours],
                                            ZoBitmap::ZoCIELAB (&lab)[kAvx2Colours]) {
  __m128 sure = SureAll();
  const Channels xyz = Multiply(RGBToXYZ, {Load(red), Load(green), Load(blue)}, sure);
  const __m128 xr = Quotient(xyz.A, kWhiteX, sure);
  const __m128 zr = Quotient(xyz.C, kWhiteZ, sure);
  const __m128 fx = Compress(xr, sure);
  const __m128 fy = Compress(xyz.B, sure);
  const __m128 fz = Compress(zr, sure);
  // Exact in double, so SettleSum receives the exact product it relies on to recognise an exact
  // sum.
  const __m256d scaledY = _mm256_mul_pd(Wide(116.0), Double(fy));
  __m128 l = SettleSum(
      scaledY, Wide(-16.0),
      _mm256_mul_pd(_mm256_add_pd(Magnitude(scaledY), Wide(16.0)), Wide(kRounding)), sure);
  __m128 a = Difference(500.0f, fx, fy, sure);
  __m128 b = Difference(200.0f, fy, fz, sure);
  // A filler for the fourth row, because the transpose works on four by four values.
  __m128 alpha = _mm_setzero_ps();
  // Turns one vector per component into one vector per colour. Afterwards l holds all of colour 0
  // and a all of colour 1, so the names no longer describe the contents.
  _MM_TRANSPOSE4_PS(l, a, b, alpha);
  const __m128 rows[kAvx2Colours] = {l, a, b, alpha};
  for (int i = 0; i < kAvx2Colours; ++i) {
    alignas(16) float out[4];
    _mm_store_ps(out, rows[i]);
    lab[i] = ZoBitmap::ZoCIELAB(out[0], out[1], out[2]);
  }
  // Bit i is lane i: with lanes 0, 1 and 3 sure the result is binary 1011, or 11.
  return _mm_movemask_ps(sure);
}

[[gnu::target("avx2")]] int BytesOfLabAvx2(const ZoBitmap::ZoCIELAB (&lab)[kAvx2Colours],
                                           std::array<std::uint8_t, 3> (&bytes)[kAvx2Colours]) {
  // Gathers the colours into one aligned row per component, as the aligned loads below require.
  alignas(16) float columns[3][kAvx2Colours];
  for (int i = 0; i < kAvx2Colours; ++i) {
    columns[0][i] = lab[i].L;
    columns[1][i] = lab[i].A;
    columns[2][i] = lab[i].B;
  }
  const __m128 l = _mm_load_ps(columns[0]);
  __m128 sure = SureAll();
  const __m256d wideL = Double(l);
  const __m256d shifted = _mm256_mul_pd(_mm256_add_pd(wideL, Wide(16.0)), Wide(kInverse116));
  // The factor 2 covers two rounded steps, the addition of 16 and the multiplication.
  const __m256d shiftedError = _mm256_mul_pd(_mm256_add_pd(Magnitude(wideL), Wide(16.0)),
                                             Wide(kInverse116 * 2.0 * kRounding));
  const __m128 fy = SureFloat(shifted, shiftedError, sure);
  const __m128 fx = ScaledSum(_mm_load_ps(columns[1]), 0.002f, fy, sure);
  // The negative scale makes this fy - 0.005 b, the inverse of the b* formula.
  const __m128 fz = ScaledSum(_mm_load_ps(columns[2]), -0.005f, fy, sure);
  const __m128 gx = Expand(fx, sure);
  const __m128 gy = Expand(fy, sure);
  const __m128 gz = Expand(fz, sure);
  // Products of two floats: rounded once, from the exact value, on either road.
  const __m128 x = _mm256_cvtpd_ps(_mm256_mul_pd(Double(gx), Wide(kWhiteX)));
  const __m128 z = _mm256_cvtpd_ps(_mm256_mul_pd(Double(gz), Wide(kWhiteZ)));
  const Channels rgb = Multiply(XYZToRGB, {x, gy, z}, sure);
  alignas(16) std::int32_t out[3][kAvx2Colours];
  // Rows are stored as blue, green, red to match the byte order of the result, so the third
  // channel goes first.
  _mm_store_si128(reinterpret_cast<__m128i*>(out[0]), EncodedByte(rgb.C, sure));
  _mm_store_si128(reinterpret_cast<__m128i*>(out[1]), EncodedByte(rgb.B, sure));
  _mm_store_si128(reinterpret_cast<__m128i*>(out[2]), EncodedByte(rgb.A, sure));
  for (int i = 0; i < kAvx2Colours; ++i) {
    // Bytes are written for unsure lanes too; only the returned mask tells them apart.
    for (int c = 0; c < 3; ++c) bytes[i][c] = static_cast<std::uint8_t>(out[c][i]);
  }
  return _mm_movemask_ps(sure);
}

}  // namespace picta::lab_double_road
