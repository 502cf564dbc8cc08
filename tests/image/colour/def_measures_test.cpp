/*
 * Checks the measures of a DEF colour seen as a vector: brightness is its length, hue the angle of
 * its (E, F) part and chroma the angle away from the D axis. SetBrightness scales the whole vector
 * and SetHue turns only E and F, both keeping alpha. Vectors too short to measure have cases of
 * their own, with the fallback each method gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <picta/image/bitmap.h>
#include <picta/maths/constants.h>

namespace {

using picta::ZoBitmap;
using ZoDEF = ZoBitmap::ZoDEF;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

TEST(DEFBrightness, FastEstimateOfWhite) {
  ZoDEF white;
  ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f).ToDEF(white);
  // The estimate is about 0.03% below the exact length of white, 1.4162006.
  EXPECT_FLOAT_EQ(white.FastBrightness(), 1.4158227f);
  EXPECT_EQ(ZoDEF().FastBrightness(), 0.0f);
  // One Newton step keeps the estimate within about 0.2% of the length.
  for (float d : {1e-6f, 0.01f, 0.3f, 1.0f, 7.0f, 1e6f}) {
    // The components keep fixed proportions, so the length is d * sqrt(1 + 0.25 + 0.0625) = d *
    // sqrt(1.3125) at every magnitude.
    const ZoDEF c(d, 0.5f * d, -0.25f * d);
    EXPECT_NEAR(c.FastBrightness(), std::sqrt(1.3125) * d, 0.002 * d) << d;
  }
}

// The scale is the target over the current length: (3, 0, 4) has length 5, so brightness 10
// doubles it. A length near 2.2e-4 is not divided by; D is replaced while E and F stay.
TEST(DEFBrightness, SetBrightness) {
  const struct {
    ZoDEF in;
    float brightness;
    ZoDEF expected;
  } cases[] = {
      // Too short to scale: D takes the brightness.
      {{0.0f, 0.0f, 0.0f}, 0.5f, {0.5f, 0.0f, 0.0f}},
      {{0.0f, 1e-4f, 2e-4f}, 0.5f, {0.5f, 1e-4f, 2e-4f}},
      // Negative targets become 0.
      {{1.0f, 0.2f, 0.1f}, -1.0f, {0.0f, 0.0f, 0.0f}},
      {{3.0f, 0.0f, 4.0f}, 10.0f, {6.0f, 0.0f, 8.0f}},
      {{-0.6f, 0.8f, 0.0f, 0.75f}, 2.0f, {-1.2f, 1.6f, 0.0f, 0.75f}},
  };
  for (const auto& c : cases) {
    ZoDEF d = c.in;
    d.SetBrightness(c.brightness);
    EXPECT_FLOAT_EQ(d.D, c.expected.D) << c.in.D << " " << c.brightness;
    EXPECT_FLOAT_EQ(d.E, c.expected.E) << c.in.D << " " << c.brightness;
    EXPECT_FLOAT_EQ(d.F, c.expected.F) << c.in.D << " " << c.brightness;
    EXPECT_EQ(d.Alpha, c.expected.Alpha);
  }
}

TEST(DEFBrightness, ColourSetBrightnessKeepsHueAndAlpha) {
  ZoRGBAHDR c(0.6f, 0.4f, 0.2f, 0.3f);
  c.SetBrightness(0.5f * c.Brightness());
  // c has already changed, so the reference brightness comes from a fresh copy of the starting
  // colour.
  EXPECT_NEAR(c.Brightness(), 0.5f * ZoRGBAHDR(0.6f, 0.4f, 0.2f, 0.3f).Brightness(), 1e-3f);
  // Halving the linear length scales each gamma-encoded channel by 0.5^(1/2.2).
  const float k = std::pow(0.5f, 1.0f / 2.2f);
  EXPECT_NEAR(c.Red, 0.6f * k, 2e-3f);
  EXPECT_NEAR(c.Green, 0.4f * k, 2e-3f);
  EXPECT_NEAR(c.Blue, 0.2f * k, 2e-3f);
  EXPECT_EQ(c.Alpha, 0.3f);
}

// Hue runs from +E toward +F and is wrapped to the range from 0 to 2 pi. E = 0.5 with F = -1e-6 is
// an angle of about -2e-6, reported as 2 pi - 2e-6.
TEST(DEFHue, AnglesOfTheChromaticPlane) {
  const struct {
    ZoDEF colour;
    float hue;
  } cases[] = {
      {{1.0f, 0.0f, 0.0f}, 0.0f},
      {{1.0f, 1e-7f, 1e-7f}, 0.0f},  // no chroma to measure
      {{1.0f, 0.5f, 0.0f}, 0.0f},
      {{1.0f, 0.0f, 0.5f}, numina::PIO2},
      {{1.0f, -0.5f, 0.0f}, numina::PI},
      {{1.0f, 0.0f, -0.5f}, 3.0f * numina::PIO2},
      {{1.0f, 0.5f, -1e-6f}, numina::TWOPI - 2e-6f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.colour.Hue(), c.hue) << c.colour.E << " " << c.colour.F;
  }
}

TEST(DEFHue, SetHueTurnsTheChromaticPart) {
  ZoDEF d(0.7f, 0.3f, 0.4f, 0.5f);
  // (0.3, 0.4) has length 0.5, which the turn keeps, so pointing it at pi gives (-0.5, 0).
  d.SetHue(numina::PI);
  EXPECT_EQ(d.D, 0.7f);
  EXPECT_FLOAT_EQ(d.E, -0.5f);
  EXPECT_NEAR(d.F, 0.0f, 1e-7f);
  EXPECT_EQ(d.Alpha, 0.5f);
  d.SetHue(1.0f);
  EXPECT_FLOAT_EQ(d.Hue(), 1.0f);

  // A grey has no chromatic part to turn and must come back unchanged.
  ZoDEF grey(0.7f, 0.0f, 0.0f);
  grey.SetHue(1.0f);
  EXPECT_EQ(grey, ZoDEF(0.7f, 0.0f, 0.0f));
}

// Being an angle, chroma does not depend on the vector's length or on the direction of (E, F).
TEST(DEFChroma, AngleFromTheDAxis) {
  const struct {
    ZoDEF colour;
    float chroma;
  } cases[] = {
      {{0.0f, 0.0f, 0.0f}, 0.0f},
      {{1.0f, 0.0f, 0.0f}, 0.0f},
      {{1e-20f, 1e-20f, 0.0f}, 0.0f},  // too short to normalise
      {{0.0f, 1.0f, 0.0f}, numina::PIO2},
      {{1.0f, 1.0f, 0.0f}, 0.25f * numina::PI},
      // Negative D folds into 0 to pi/2.
      {{-1.0f, 0.0f, 1.0f}, 0.25f * numina::PI},
      {{-2.0f, 0.0f, 0.0f}, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.colour.Chroma(), c.chroma) << c.colour.D << " " << c.colour.E;
  }
  // A NaN component yields chroma 0 instead of spreading into the result.
  EXPECT_EQ(ZoDEF(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f).Chroma(), 0.0f);
}

}  // namespace
