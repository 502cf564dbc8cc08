/*
 * Takes sixteen colours through brightness and then contrast, as four groups of four lanes. The
 * bytes are split by channel, looked up as linear light, carried to DEF and back once per step,
 * and written over the input. A mask per group runs alongside: lanes start sure and are only ever
 * cleared, so a doubt in an early step lasts to the end. The kernel does not check the processor
 * itself, so UseAvx2 has to be asked first.
 */
#include <picta/image/colour/brightness_contrast_avx2.h>

#include <immintrin.h>

#include <atomic>

#include <picta/image/colour/avx2_steps.h>
#include <picta/image/colour/colour_matrix.h>
#include <picta/maths/constants.h>

namespace picta::brightness_contrast {
namespace {

using namespace avx2_steps;

// The squared length of each DEF value, rounded to float from double as ScaleBrightness does.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 DoubleSquaredLength(const Channels& def) {
  // Squares of floats fit a double exactly, so only the two additions round. They run in
  // ScaleBrightness's order, D and E first, which gives the same float without a sure mask.
  const __m256d d = _mm256_cvtps_pd(def.A);
  const __m256d e = _mm256_cvtps_pd(def.B);
  const __m256d f = _mm256_cvtps_pd(def.C);
  return _mm256_cvtpd_ps(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d, d), _mm256_mul_pd(e, e)), _mm256_mul_pd(f, f)));
}

// Indices must lie in 0 to 255, as Look checks no range; loaded bytes and EncodedByte's clamped
// results both do.
[[gnu::target("avx2"), gnu::always_inline]] inline Channels Decode(const ZoByteGamma& gamma,
                                                                   __m128i red, __m128i green,
                                                                   __m128i blue) {
  return {Look(gamma.Linear, red), Look(gamma.Linear, green), Look(gamma.Linear, blue)};
}

std::atomic<bool> g_avx2Allowed{true};

}  // namespace

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  // Relaxed order is enough because the flag guards no other data.
  return has && g_avx2Allowed.load(std::memory_order_relaxed);
}

void AllowAvx2(bool allowed) { g_avx2Allowed.store(allowed, std::memory_order_relaxed); }

[[gnu::target("avx2")]] void BrightnessThenContrastAvx2(const ZoByteGamma& gamma, float factor,
                                                        float contrast, ZoByteQuad& quad) {
  // Groups of four colours, each step taken for every group in turn, so that the groups' long
  // chains of dependent steps overlap.
  constexpr int kGroups = kAvx2Colours / 4;
  // Widened to 32 bits so that four values load directly as table indices. The aligned loads and
  // stores need the 16-byte alignment, which steps of four entries keep.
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
  // Lanes that are too short keep their old bytes through the blend. The others are cut to whole
  // bytes here, as BrightnessThenContrast does between its steps, so contrast must start from
  // these bytes and not from rgb.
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
  // With contrast 1.5, a brightness of 0.7 gives target 0.2 * 1.5 + 0.5 = 0.8 and k of about 1.14.
  // Short lanes put target in D and keep E and F; their quotient may be infinite or NaN, so its
  // doubt is ignored and the blend drops it.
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
  // Colour 6 reads bit 2 of sure[1]. Bytes are overwritten for unsure colours too, so a caller
  // that reworks those needs its own copy of the input.
  for (int i = 0; i < kAvx2Colours; ++i) {
    for (int c = 0; c < 3; ++c) quad.Colours[i][c] = static_cast<std::uint8_t>(bytes[c][i]);
    quad.Sure[i] = ((_mm_movemask_ps(sure[i / 4]) >> (i % 4)) & 1) != 0;
  }
}

}  // namespace picta::brightness_contrast
