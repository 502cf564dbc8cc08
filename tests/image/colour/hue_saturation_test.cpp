/*
 * Checks hue, saturation and temperature changes from the curve up to whole bitmaps.
 * SaturationCurvePoints supplies control points, BuildCurveTable expands them into a table, and
 * ScaleChroma applies that table to a Lab colour through MakeChromaTable. The bitmap tests convert
 * pixels back to Lab and look for the same figures, such as a chroma share of 0.32602 rising to
 * 0.60731. Temperature alone multiplies red and blue directly, so its results are compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>
#include <picta/image/colour/chroma.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using ZoCIELAB = ZoBitmap::ZoCIELAB;
using Operation = std::function<bool(ZoBitmap&)>;

// The same count is used to fill a table and to wrap it for ScaleChroma, and the two must agree.
constexpr std::int32_t kTableSize = 65536;

// ToCIELAB returns a reference to the local it fills; returning by value copies it before the
// local goes.
ZoCIELAB Lab(const ZoRGBAHDR& c) {
  ZoCIELAB lab;
  return c.ToCIELAB(lab);
}

// Distance from the neutral axis. Hue is the direction of (A, B), so scaling both by one factor
// changes chroma alone.
float Chroma(const ZoCIELAB& lab) { return std::hypot(lab.A, lab.B); }

// Colours well inside the gamut, whose opposite hues are inside it too.
const ZoRGBAHDR kColours[] = {
    {0.5f, 0.4f, 0.45f, 1.0f}, {0.3f, 0.35f, 0.4f, 0.5f}, {0.6f, 0.55f, 0.5f, 0.0f},
    {0.45f, 0.5f, 0.4f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
};

// Pixel x holds kColours[x], so the tests can walk the colours by looping over Width.
ZoBitmap ColourRow() {
  return MakeHdr(static_cast<std::int32_t>(std::size(kColours)), 1,
                 [](std::int32_t x, std::int32_t) { return kColours[x]; });
}

// The saturation table for ratio, as the operations build it.
std::vector<float> SaturationTable(float ratio) {
  float horizontal[16], vertical[16];
  SaturationCurvePoints(16, horizontal, vertical, ratio);
  std::vector<float> table(kTableSize);
  // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion needs a function that returns
  // void.
  EXPECT_TRUE(ZoBitmap::BuildCurveTable(horizontal, vertical, 16, 1.0f, table.data(), kTableSize));
  return table;
}

TEST(SaturationCurvePoints, BulgeAcrossTheDiagonalOrRunStraight) {
  float horizontal[16], vertical[16];
  // A positive ratio lifts the middle of the curve and leaves both ends in place: point 7 raises
  // 0.326 to 0.607.
  SaturationCurvePoints(16, horizontal, vertical, 1.0f);
  EXPECT_NEAR(horizontal[0], 0.0f, 1e-7f);
  EXPECT_NEAR(vertical[0], 0.0f, 1e-7f);
  EXPECT_NEAR(horizontal[7], 0.32602f, 1e-5f);
  EXPECT_NEAR(vertical[7], 0.60731f, 1e-5f);
  EXPECT_NEAR(horizontal[15], 1.0f, 1e-6f);
  EXPECT_NEAR(vertical[15], 1.0f, 1e-6f);

  // A negative ratio gives a straight line of slope 1 + ratio, here 0.75, so the last point ends
  // at 0.75 instead of 1.
  SaturationCurvePoints(16, horizontal, vertical, -0.25f);
  for (std::int32_t i = 0; i < 16; ++i) {
    const float t = static_cast<float>(i) / 15.0f;
    EXPECT_EQ(horizontal[i], t);
    EXPECT_EQ(vertical[i], 0.75f * t);
  }
}

TEST(ScaleChroma, FollowsTheTableInUnitsOfTheReferenceChroma) {
  // The reference is the Lab chroma of pure blue.
  const float reference = ReferenceChroma();
  EXPECT_NEAR(reference, 133.87436f, 1e-3f);
  const std::vector<float> raise = SaturationTable(1.0f);
  const ZoChromaTable table = MakeChromaTable(raise.data(), kTableSize);
  const auto scaled = [&](float share, bool damp) {
    // (0.6, -0.8) has length 1, so the chroma is exactly share * reference and A / B is -0.75
    // before scaling.
    ZoCIELAB lab(50.0f, 0.6f * share * reference, -0.8f * share * reference);
    ScaleChroma(lab, table, damp);
    EXPECT_NEAR(lab.A / lab.B, -0.75f, 1e-5f) << "the hue stays";
    EXPECT_EQ(lab.L, 50.0f);
    return Chroma(lab) / reference;
  };
  EXPECT_NEAR(scaled(0.32602f, true), 0.60731f, 2e-3f);
  EXPECT_NEAR(scaled(1.0f, true), 1.0f, 1e-4f);
  // Chroma beyond the reference reads the table's last entry.
  EXPECT_NEAR(scaled(1.5f, true), 1.0f, 1e-4f);
  // At a sixteenth of the reference only half of the increase is applied.
  const float full = scaled(1.0f / 16.0f, false);
  // The undamped result must lie well above the input share of 0.0625, or the halving checked next
  // would have little to show.
  EXPECT_GT(full, 0.1f);
  EXPECT_NEAR(scaled(1.0f / 16.0f, true), (1.0f / 16.0f + full) / 2.0f, 1e-5f);

  // Negative ratios scale chroma down, undamped.
  const std::vector<float> lower = SaturationTable(-0.5f);
  const ZoChromaTable down = MakeChromaTable(lower.data(), kTableSize);
  // This share, 0.05, is below a sixteenth and damping is requested, yet the full cut to 0.025 is
  // expected: damping acts on increases only.
  ZoCIELAB lab(50.0f, 0.05f * reference, 0.0f);
  ScaleChroma(lab, down, true);
  EXPECT_NEAR(lab.A / reference, 0.025f, 1e-4f);
  // Zero chroma must stay exactly zero; a scale found by dividing by it would give NaN.
  ZoCIELAB grey(50.0f, 0.0f, 0.0f);
  ScaleChroma(grey, table, true);
  EXPECT_EQ(grey, ZoCIELAB(50.0f, 0.0f, 0.0f));
}

TEST(ChromaOperations, RatiosWithinOne255thChangeNothingOnAnyBitmap) {
  // A temperature of 0.01 changes red and blue by a quarter of that, 0.0025, which is still under
  // 1/255 = 0.0039.
  const Operation inactive[] = {
      [](ZoBitmap& b) { return b.HueSaturation(0.003f, -0.003f); },
      [](ZoBitmap& b) { return b.TemperatureSaturation(0.01f, 0.0f); },
  };
  const Operation active[] = {
      [](ZoBitmap& b) { return b.HueSaturation(0.5f, 0.0f); },
      [](ZoBitmap& b) { return b.TemperatureSaturation(0.0f, 0.5f); },
  };
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 8, 8));
  const ZoBitmap sources[] = {PatternBitmap(kLayouts[0], 5, 5), PatternBitmap(kLayouts[6], 5, 5), dxt};
  for (const ZoBitmap& source : sources) {
    for (const Operation& operation : inactive) {
      ZoBitmap bitmap(source);
      // Success is expected even for the DXT5 bitmap, which the active operations refuse below, so
      // small ratios must be recognised before the format is rejected.
      EXPECT_TRUE(operation(bitmap));
      EXPECT_TRUE(SamePixels(bitmap, source));
    }
  }
  for (const Operation& operation : active) {
    ZoBitmap bitmap(dxt);
    EXPECT_FALSE(operation(bitmap));
    ZoBitmap outside(sources[0]);
    // Column 5 is the first one outside a bitmap 5 wide. The call must fail without touching a
    // pixel.
    EXPECT_FALSE(outside.HueSaturation(0.5f, 0.5f, 5, 0, 1, 1));
    EXPECT_FALSE(outside.TemperatureSaturation(0.5f, 0.5f, 0, 5, 1, 1));
    EXPECT_TRUE(SamePixels(outside, sources[0]));
  }
}

TEST(HueSaturation, TurnsHuesByHalfTurns) {
  const ZoBitmap source = ColourRow();
  ZoBitmap opposite(source), around(source);
  // Hue is given in half turns: 1 negates A and B, and 2 comes full circle.
  ASSERT_TRUE(opposite.HueSaturation(1.0f, 0.0f));
  ASSERT_TRUE(around.HueSaturation(2.0f, 0.0f));
  for (std::int32_t x = 0; x < source.Width; ++x) {
    SCOPED_TRACE(x);
    const ZoCIELAB before = Lab(source.PixelHDR(x, 0));
    const ZoCIELAB turned = Lab(opposite.PixelHDR(x, 0));
    EXPECT_NEAR(turned.L, before.L, 0.3f);
    EXPECT_NEAR(turned.A, -before.A, 0.3f);
    EXPECT_NEAR(turned.B, -before.B, 0.3f);
    const ZoRGBAHDR back = around.PixelHDR(x, 0), original = source.PixelHDR(x, 0);
    // A full turn still passes through Lab and its approximations, so the channels return only
    // nearly, while alpha must match exactly.
    EXPECT_NEAR(back.Red, original.Red, 2e-3f);
    EXPECT_NEAR(back.Green, original.Green, 2e-3f);
    EXPECT_NEAR(back.Blue, original.Blue, 2e-3f);
    EXPECT_EQ(back.Alpha, original.Alpha);
  }
}

TEST(HueSaturation, SaturationMinusOneLeavesNeutralGreys) {
  const ZoBitmap source = ColourRow();
  ZoBitmap bitmap(source);
  // Ratio -1 makes the curve's slope 0, which removes all chroma and should leave lightness alone.
  ASSERT_TRUE(bitmap.HueSaturation(0.0f, -1.0f));
  for (std::int32_t x = 0; x < source.Width; ++x) {
    const ZoCIELAB grey = Lab(bitmap.PixelHDR(x, 0));
    EXPECT_NEAR(grey.L, Lab(source.PixelHDR(x, 0)).L, 0.3f) << x;
    EXPECT_LT(Chroma(grey), 0.3f) << x;
  }
}

TEST(HueSaturation, SaturationOneLiftsMidChroma) {
  // Grey moved a third of the way toward pure blue, at the lightness of blue.
  const ZoCIELAB blue = Lab(ZoRGBAHDR(0.0f, 0.0f, 1.0f, 1.0f));
  // Alpha is set here because FromCIELAB leaves the target's alpha as it is.
  ZoRGBAHDR colour(0.0f, 0.0f, 0.0f, 1.0f);
  // The share 0.32602 is point 7 of the curve for ratio 1, so the expected share can be read off
  // as 0.60731.
  colour.FromCIELAB(ZoCIELAB(blue.L, blue.A * 0.32602f, blue.B * 0.32602f));
  ZoBitmap bitmap = MakeHdr(1, 1, [&](std::int32_t, std::int32_t) { return colour; });
  ASSERT_TRUE(bitmap.HueSaturation(0.0f, 1.0f));
  EXPECT_NEAR(Chroma(Lab(bitmap.PixelHDR(0, 0))) / Chroma(blue), 0.60731f, 0.01f);
}

TEST(TemperatureSaturation, ShiftsRedAgainstBlueWithoutLab) {
  const ZoRGBAHDR colour(0.8f, 0.3f, 0.6f, 0.25f);
  ZoBitmap hdr = MakeHdr(2, 2, [&](std::int32_t, std::int32_t) { return colour; });
  ASSERT_TRUE(hdr.TemperatureSaturation(1.0f, 0.0f));
  // Red is multiplied by 1 + t/4 and blue by 1 - t/4. The expected values are written as the same
  // float products, so that they round alike under exact comparison.
  EXPECT_EQ(hdr.PixelHDR(1, 1), ZoRGBAHDR(0.8f * 1.25f, 0.3f, 0.6f * 0.75f, 0.25f));
  // The second call covers only pixel (0, 0) and multiplies what the first one left there, with
  // factors 0.875 and 1.125.
  ASSERT_TRUE(hdr.TemperatureSaturation(-0.5f, 0.0f, 0, 0, 1, 1));
  EXPECT_EQ(hdr.PixelHDR(0, 0),
            ZoRGBAHDR(0.8f * 1.25f * 0.875f, 0.3f, 0.6f * 0.75f * 1.125f, 0.25f));
  EXPECT_EQ(hdr.PixelHDR(1, 0), ZoRGBAHDR(0.8f * 1.25f, 0.3f, 0.6f * 0.75f, 0.25f));

  ZoBitmap bytes = MakeRgba(1, 1, [](std::int32_t, std::int32_t) { return ZoRGBA(255, 40, 200, 3); });
  ASSERT_TRUE(bytes.TemperatureSaturation(1.0f, 0.0f));
  // In bytes, red would become 318.75 and stops at 255, while blue becomes 200 * 0.75 = 150.
  EXPECT_EQ(bytes.Pixel(0, 0), ZoRGBA(255, 40, 150, 3));
}

}  // namespace
}  // namespace picta::test
