// Brightness scaling and global contrast of one colour, written out in full so that a row loop
// runs them without a call per step. Each step rounds where ToDEF, FromDEF, Brightness and
// SetBrightness round, in the same order and precision, so the results are the same bits.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/image/colour/colour_matrix.h>
#include <picta/image/colour/gamma.h>
#include <picta/maths/constants.h>
#include <picta/maths/extended.h>

namespace picta::brightness_contrast {

using numina::Extended;

inline void EnsureGammaTables() {
  if (!GammaTablesBuilt.load(std::memory_order_acquire)) BuildGammaTables();
}

// GammaDecode and GammaEncode with the table read in line; the rare value from 2 up, or NaN,
// goes to them. The tables must be built first.
inline float TableGamma(float value, const std::array<float, kGammaTableSize>& table,
                        void (*outside)(float&)) {
  if (!(value < 2.0f)) {
    outside(value);
    return value;
  }
  if (!(value > 0.0f)) return table[0];
  return table[static_cast<std::size_t>(value * 4096.0f)];
}

inline float Decoded(float value) { return TableGamma(value, GammaDecodeTable, GammaDecode); }
inline float Encoded(float value) { return TableGamma(value, GammaEncodeTable, GammaEncode); }

// One column of a colour matrix product, summed in extended precision row by row.
inline float Column(const ZoColourMatrix& m, float a, float b, float c, int j) {
  Extended sum = Extended{a} * m.M[0][j];
  sum += Extended{b} * m.M[1][j];
  sum += Extended{c} * m.M[2][j];
  return static_cast<float>(sum);
}

// A DEF value from linear red, green and blue.
struct ZoDef {
  float D;
  float E;
  float F;
};

inline ZoDef DefOfLinear(float red, float green, float blue) {
  return {Column(RGBToDEF, red, green, blue, 0), Column(RGBToDEF, red, green, blue, 1),
          Column(RGBToDEF, red, green, blue, 2)};
}

// Red, Green and Blue of c become the display values of d.
inline void StoreDef(const ZoDef& d, ZoBitmap::ZoRGBAHDR& c) {
  const float red = Column(DEFToRGB, d.D, d.E, d.F, 0);
  const float green = Column(DEFToRGB, d.D, d.E, d.F, 1);
  const float blue = Column(DEFToRGB, d.D, d.E, d.F, 2);
  c.Red = Encoded(red);
  c.Green = Encoded(green);
  c.Blue = Encoded(blue);
}

// The brightness step: the DEF value scaled by factor unless it is too short to count.
// Returns false when the colour stays as it is.
inline bool ScaleBrightness(float red, float green, float blue, float factor,
                            ZoBitmap::ZoRGBAHDR& c) {
  ZoDef d = DefOfLinear(red, green, blue);
  if (!(static_cast<float>(double{d.D} * d.D + double{d.E} * d.E + double{d.F} * d.F) >
        numina::Epsilon)) {
    return false;
  }
  d.D *= factor;
  d.E *= factor;
  d.F *= factor;
  StoreDef(d, c);
  return true;
}

// The contrast step: the brightness moved away from mid grey by contrast.
inline void StretchBrightness(float red, float green, float blue, float contrast, bool fast,
                              ZoBitmap::ZoRGBAHDR& c) {
  ZoDef d = DefOfLinear(red, green, blue);
  Extended sum = Extended{d.D} * d.D;
  sum += Extended{d.E} * d.E;
  sum += Extended{d.F} * d.F;
  const float s = static_cast<float>(sum);
  const Extended root = std::sqrt(Extended{s});
  const float brightness =
      fast ? ZoBitmap::ZoDEF(d.D, d.E, d.F).FastBrightness() : static_cast<float>(root);
  float target = (brightness - 0.5f) * contrast + 0.5f;
  if (target < 0.0f) target = 0.0f;
  if (!(s > numina::Epsilon)) {
    d.D = target;
  } else {
    const float k = static_cast<float>(target / root);
    d.D *= k;
    d.E *= k;
    d.F *= k;
  }
  StoreDef(d, c);
}

// ZoRGBA::ToUInt8 in line.
inline std::uint8_t ByteOf(float value) {
  const float p = value * std::bit_cast<float>(0x437FFFF9u);
  if (!(p > 0.0f)) return 0;
  if (p >= 255.0f) return 255;
  return static_cast<std::uint8_t>(p);
}

// Linear channels of every byte value, as ZoRGBAHDR(ZoRGBA) and GammaDecode give them.
struct ZoByteGamma {
  float Linear[256];

  ZoByteGamma() {
    for (int i = 0; i < 256; ++i) {
      const auto b = static_cast<std::uint8_t>(i);
      Linear[i] = Decoded(ZoBitmap::ZoRGBAHDR(ZoBitmap::ZoRGBA(b, b, b, b)).Red);
    }
  }
};

// Multiplied brightness, then global contrast, of one pixel's blue, green and red bytes: the
// bytes between the steps are those the brightness pass would store.
inline std::array<std::uint8_t, 3> BrightnessThenContrast(const ZoByteGamma& gamma, float factor,
                                                          float contrast, bool fast,
                                                          std::array<std::uint8_t, 3> bytes) {
  const float* linear = gamma.Linear;
  auto& [blue, green, red] = bytes;
  ZoBitmap::ZoRGBAHDR c;
  if (ScaleBrightness(linear[red], linear[green], linear[blue], factor, c)) {
    blue = ByteOf(c.Blue);
    green = ByteOf(c.Green);
    red = ByteOf(c.Red);
  }
  StretchBrightness(linear[red], linear[green], linear[blue], contrast, fast, c);
  return {ByteOf(c.Blue), ByteOf(c.Green), ByteOf(c.Red)};
}

}  // namespace picta::brightness_contrast
