#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <picta/image/bitmap.h>

namespace {

using picta::ZoBitmap;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;
using ZoDEF = ZoBitmap::ZoDEF;
using ZoCIELAB = ZoBitmap::ZoCIELAB;

constexpr ZoRGBAHDR kWhite(1.0f, 1.0f, 1.0f, 1.0f);

TEST(ColourSpace, WhiteLiesOnTheDAxis) {
  ZoDEF def(9.0f, 9.0f, 9.0f, 9.0f);
  EXPECT_EQ(&kWhite.ToDEF(def), &def);
  EXPECT_FLOAT_EQ(def.D, 1.4162006f);
  EXPECT_NEAR(def.E, -0.0000762f, 5e-8f);
  EXPECT_NEAR(def.F, -0.0001334f, 5e-8f);
  EXPECT_EQ(def.Alpha, 0.0f);
}

TEST(ColourSpace, BrightnessOfWhiteAndThePrimaries) {
  const struct {
    ZoRGBAHDR colour;
    float brightness;
  } cases[] = {
      {kWhite, 1.4162006f},
      {{1.0f, 0.0f, 0.0f, 1.0f}, 0.54496f},
      {{0.0f, 1.0f, 0.0f, 1.0f}, 0.87849f},
      {{0.0f, 0.0f, 1.0f, 1.0f}, 0.80239f},
      {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.colour.Brightness(), c.brightness, 5e-6f) << c.brightness;
  }
  EXPECT_FLOAT_EQ(kWhite.Brightness(), 1.4162006f);
}

TEST(ColourSpace, CIELABOfWhiteAndBlue) {
  ZoCIELAB lab(9.0f, 9.0f, 9.0f, 9.0f);
  EXPECT_EQ(&kWhite.ToCIELAB(lab), &lab);
  // Not (100, 0, 0): the gamma table and the cube root estimate show.
  EXPECT_FLOAT_EQ(lab.L, 100.04178f);
  EXPECT_NEAR(lab.A, 0.0053644f, 1e-7f);
  EXPECT_NEAR(lab.B, -0.0106096f, 1e-7f);
  EXPECT_EQ(lab.Alpha, 0.0f);

  ZoRGBAHDR(0.0f, 0.0f, 1.0f, 1.0f).ToCIELAB(lab);
  EXPECT_FLOAT_EQ(lab.L, 32.306618f);
  EXPECT_FLOAT_EQ(lab.A, 79.222527f);
  EXPECT_FLOAT_EQ(lab.B, -107.91726f);
  EXPECT_FLOAT_EQ(std::hypot(lab.A, lab.B), 133.87436f);
}

// Converts there and back, keeping Alpha apart.
using RoundTrip = std::function<ZoRGBAHDR(const ZoRGBAHDR&)>;

const RoundTrip kThroughDEF = [](const ZoRGBAHDR& c) {
  ZoDEF def;
  ZoRGBAHDR out(0.0f, 0.0f, 0.0f, 0.25f);
  return out.FromDEF(c.ToDEF(def));
};

const RoundTrip kThroughCIELAB = [](const ZoRGBAHDR& c) {
  ZoCIELAB lab;
  ZoRGBAHDR out(0.0f, 0.0f, 0.0f, 0.25f);
  return out.FromCIELAB(c.ToCIELAB(lab));
};

// Largest channel difference over a grid of display colours; a second figure for colours
// whose channels are all at least 0.25, where the gamma tables are fine-grained.
void ExpectRoundTripWithin(const RoundTrip& roundTrip, float everywhere, float midTones) {
  float worst = 0.0f;
  float worstMid = 0.0f;
  for (int r = 0; r <= 255; r += 5) {
    for (int g = 0; g <= 255; g += 5) {
      for (int b = 0; b <= 255; b += 5) {
        const ZoRGBAHDR in(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        const ZoRGBAHDR out = roundTrip(in);
        ASSERT_EQ(out.Alpha, 0.25f);
        const float e = std::max({std::fabs(out.Red - in.Red), std::fabs(out.Green - in.Green),
                                  std::fabs(out.Blue - in.Blue)});
        worst = std::max(worst, e);
        if (std::min({r, g, b}) >= 64) worstMid = std::max(worstMid, e);
      }
    }
  }
  EXPECT_LE(worst, everywhere);
  EXPECT_LE(worstMid, midTones);
}

TEST(ColourSpace, DEFRoundTrip) {
  // A channel can drop to the encode-table entry below it; the widest step is the first,
  // from 0 to 0.0229.
  ExpectRoundTripWithin(kThroughDEF, 0.0229f, 0.001f);
}

TEST(ColourSpace, CIELABRoundTrip) {
  // The forward cube root is an estimate (about 0.04% off); XYZ to RGB amplifies that in a
  // dark channel beside bright ones.
  ExpectRoundTripWithin(kThroughCIELAB, 0.07f, 0.008f);
}

TEST(ColourSpace, HDRGreysRoundTripThroughThePowerFunction) {
  for (float v : {1.5f, 2.0f, 2.5f, 4.0f, 16.0f}) {
    const ZoRGBAHDR grey(v, v, v, 1.0f);
    for (const RoundTrip* roundTrip : {&kThroughDEF, &kThroughCIELAB}) {
      const ZoRGBAHDR out = (*roundTrip)(grey);
      EXPECT_NEAR(out.Red, v, 0.002f * v) << v;
      EXPECT_NEAR(out.Green, v, 0.002f * v) << v;
      EXPECT_NEAR(out.Blue, v, 0.002f * v) << v;
    }
  }
}

TEST(ColourSpace, OutOfGamutColoursAreNotClamped) {
  // Pure red with its saturation pushed up along E: green and blue fall below 0 and the
  // encoder turns them into 0, while red exceeds 1.
  ZoDEF def;
  ZoRGBAHDR(1.0f, 0.0f, 0.0f, 1.0f).ToDEF(def);
  def.E *= 2.0f;
  ZoRGBAHDR out(0.5f, 0.5f, 0.5f, 0.5f);
  out.FromDEF(def);
  EXPECT_GT(out.Red, 1.0f);
  EXPECT_EQ(out.Green, 0.0f);
  EXPECT_EQ(out.Blue, 0.0f);
  EXPECT_EQ(out.Alpha, 0.5f);
}

TEST(ColourSpace, NaNChannelsStayNaN) {
  const ZoRGBAHDR c(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f, 1.0f);
  ZoDEF def;
  EXPECT_TRUE(std::isnan(c.ToDEF(def).D));
  ZoCIELAB lab;
  EXPECT_TRUE(std::isnan(c.ToCIELAB(lab).L));
}

}  // namespace
