/*
 * Checks StretchEqualise: a linear stretch of brightness or luminance from an input window to an
 * output window, followed by an optional curve on one attribute. Most tests build a one-row float
 * picture with Row, run the operation through Stretch and read the pixels back as relative
 * brightness, luminance or CIELAB. Unit ranges switch the stretch off, which lets the curve tests
 * see the curve alone. Expected values come from the mapping worked out by hand, from a second run
 * with other settings, or from a table made by BuildCurveTable with the same points and size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using Attribute = ZoBitmap::ZoColourAttribute;

// Not a static: building the gamma tables before main would spoil their first-use test.
float WhiteBrightness() { return ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f).Brightness(); }

float Relative(const ZoRGBAHDR& c) { return c.Brightness() / WhiteBrightness(); }
// The weights add up to 1, so a grey (v, v, v) has luminance v; the greys in the tests below rely
// on that.
float LuminanceOf(const ZoRGBAHDR& c) { return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue; }

// colour scaled to the relative brightness level.
ZoRGBAHDR AtRelative(ZoRGBAHDR colour, float level) {
  return colour.SetBrightness(level * WhiteBrightness());
}

// Pixel (i, 0) holds colours[i]. Tests compare untouched channels exactly, so the picture has to
// keep the floats unrounded.
ZoBitmap Row(const std::vector<ZoRGBAHDR>& colours) {
  return MakeHdr(static_cast<std::int32_t>(colours.size()), 1,
                 [&](std::int32_t x, std::int32_t) { return colours[x]; });
}

// Both vectors must have the same length, since Stretch passes the size of x as the count for
// both.
struct Curve {
  std::vector<float> x;
  std::vector<float> y;
};

// An empty curve is passed as null pointers with a count of 0, meaning no curve. The curve table
// grows with the square of quality: 1 gives 65536 entries, 0.5 gives 16384, and 0.001 gives 0.07,
// which truncates to none.
bool Stretch(ZoBitmap& bitmap, float inPosition, float inRange, float outPosition, float outRange,
             Attribute brightnessAttribute, const Curve& curve, Attribute attribute,
             bool mono = false, float quality = 1.0f) {
  return bitmap.StretchEqualise(inPosition, inRange, outPosition, outRange, brightnessAttribute,
                                curve.x.empty() ? nullptr : curve.x.data(),
                                curve.y.empty() ? nullptr : curve.y.data(),
                                static_cast<std::int32_t>(curve.x.size()), attribute, mono,
                                quality);
}

const Curve kNoCurve;
// All four points lie on y = 1 - x, so the curve through them is that line and the expected output
// is simply 1 - input.
const Curve kInverse = {{0.0f, 0.25f, 0.75f, 1.0f}, {1.0f, 0.75f, 0.25f, 0.0f}};

TEST(StretchEqualise, RefusesShortCurvesAndOtherMeasures) {
  const ZoBitmap source = PatternBitmap(kLayouts[0], 4, 4);
  ZoBitmap bitmap(source);
  const Curve three = {{0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}};
  EXPECT_FALSE(Stretch(bitmap, 0.5f, 0.5f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, three,
                       ZoBitmap::ATTRIBUTE_BRIGHTNESS));
  EXPECT_FALSE(bitmap.StretchEqualise(0.5f, 0.5f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS,
                                      nullptr, nullptr, -1, ZoBitmap::ATTRIBUTE_BRIGHTNESS, false,
                                      1.0f));
  EXPECT_FALSE(Stretch(bitmap, 0.5f, 0.5f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_HUE, kNoCurve,
                       ZoBitmap::ATTRIBUTE_BRIGHTNESS));
  // A curve needs a table of one entry at least.
  EXPECT_FALSE(Stretch(bitmap, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kInverse,
                       ZoBitmap::ATTRIBUTE_RED, false, 0.001f));
  // The area starts at x = 4, just past the last column of a picture four pixels wide.
  EXPECT_FALSE(bitmap.StretchEqualise(0.5f, 0.5f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS,
                                      nullptr, nullptr, 0, ZoBitmap::ATTRIBUTE_BRIGHTNESS, false,
                                      1.0f, 4, 0, 1, 1));
  // The same bitmap went through all the refused calls, so one comparison shows that none of them
  // wrote anything before failing.
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
  // Refused even though unit ranges without a curve would leave nothing to do; on the other
  // layouts such a call succeeds.
  EXPECT_FALSE(Stretch(dxt, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kNoCurve,
                       ZoBitmap::ATTRIBUTE_BRIGHTNESS));
}

TEST(StretchEqualise, UnitRangesWithoutACurveChangeNothing) {
  for (const Layout& layout : {kLayouts[0], kLayouts[1], kLayouts[6]}) {
    const ZoBitmap source = PatternBitmap(layout, 6, 5);
    ZoBitmap bitmap(source);
    // 1.0005 still counts as a unit range. The positions 0.2 and 0.9 would shift the values if the
    // stretch ran, and mono has no effect without a curve.
    ASSERT_TRUE(Stretch(bitmap, 0.2f, 1.0005f, 0.9f, 1.0f, ZoBitmap::ATTRIBUTE_LUMINANCE, kNoCurve,
                        ZoBitmap::ATTRIBUTE_BRIGHTNESS, true));
    EXPECT_TRUE(SamePixels(bitmap, source)) << layout.name;
  }
}

TEST(StretchEqualise, MapsTheInputWindowOntoTheOutputWindow) {
  const ZoRGBAHDR tint(0.5f, 0.4f, 0.3f, 0.7f);
  ZoBitmap bright = Row({AtRelative(tint, 0.25f), AtRelative(tint, 0.5f), AtRelative(tint, 0.75f)});
  // A window is given by its centre and width: 0.5 and 0.5 mean 0.25 to 0.75, which is spread over
  // 0 to 1. Alpha takes no part in the scaling and stays exact.
  ASSERT_TRUE(Stretch(bright, 0.5f, 0.5f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kNoCurve,
                      ZoBitmap::ATTRIBUTE_BRIGHTNESS));
  EXPECT_NEAR(Relative(bright.PixelHDR(0, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(Relative(bright.PixelHDR(1, 0)), 0.5f, 5e-3f);
  EXPECT_NEAR(Relative(bright.PixelHDR(2, 0)), 1.0f, 5e-3f);
  EXPECT_EQ(bright.PixelHDR(2, 0).Alpha, 0.7f);

  ZoBitmap lum = Row({ZoRGBAHDR(0.25f, 0.25f, 0.25f, 1.0f), ZoRGBAHDR(0.6f, 0.5f, 0.2f, 1.0f),
                      ZoRGBAHDR(0.75f, 0.75f, 0.75f, 1.0f)});
  const float middle = LuminanceOf(lum.PixelHDR(1, 0));
  // The output window is 0.4 - 0.2 = 0.2 to 0.4 + 0.2 = 0.6. The middle pixel has luminance 0.4957
  // and lands at 0.2 + 0.2457 / 0.5 x 0.4 = 0.3966.
  ASSERT_TRUE(Stretch(lum, 0.5f, 0.5f, 0.4f, 0.4f, ZoBitmap::ATTRIBUTE_LUMINANCE, kNoCurve,
                      ZoBitmap::ATTRIBUTE_BRIGHTNESS));
  EXPECT_NEAR(LuminanceOf(lum.PixelHDR(0, 0)), 0.2f, 1e-5f);
  EXPECT_NEAR(LuminanceOf(lum.PixelHDR(1, 0)), 0.2f + (middle - 0.25f) / 0.5f * 0.4f, 1e-5f);
  EXPECT_NEAR(LuminanceOf(lum.PixelHDR(2, 0)), 0.6f, 1e-5f);
}

TEST(StretchEqualise, AnInputWindowOfNoWidthIsAThreshold) {
  ZoBitmap bitmap = Row({ZoRGBAHDR(0.2f, 0.2f, 0.2f, 1.0f), ZoRGBAHDR(0.5f, 0.5f, 0.5f, 1.0f),
                         ZoRGBAHDR(0.7f, 0.7f, 0.7f, 1.0f)});
  // With a width of 0 the usual division by the input range is impossible. Values up to and
  // including 0.5 go to the bottom of the output window, values above it to the top.
  ASSERT_TRUE(Stretch(bitmap, 0.5f, 0.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_LUMINANCE, kNoCurve,
                      ZoBitmap::ATTRIBUTE_BRIGHTNESS));
  EXPECT_NEAR(LuminanceOf(bitmap.PixelHDR(0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(LuminanceOf(bitmap.PixelHDR(1, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(LuminanceOf(bitmap.PixelHDR(2, 0)), 1.0f, 1e-6f);
}

TEST(StretchEqualise, TheCurveChangesItsTargetOnly) {
  const ZoRGBAHDR colours[] = {{0.1f, 0.5f, 0.3f, 0.2f}, {0.8f, 0.6f, 0.4f, 0.9f}};
  const ZoBitmap source = Row({colours[0], colours[1]});
  ZoBitmap red(source);
  ASSERT_TRUE(Stretch(red, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kInverse,
                      ZoBitmap::ATTRIBUTE_RED));
  ZoBitmap all(source);
  ASSERT_TRUE(Stretch(all, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kInverse,
                      ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE_ALPHA));
  ZoBitmap other(source);
  // For attribute value 10 the call still succeeds but changes no pixel, although a curve is
  // given.
  ASSERT_TRUE(Stretch(other, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kInverse,
                      static_cast<Attribute>(10)));
  EXPECT_TRUE(SamePixels(other, source));
  for (std::int32_t x = 0; x < 2; ++x) {
    const ZoRGBAHDR c = colours[x], r = red.PixelHDR(x, 0), a = all.PixelHDR(x, 0);
    EXPECT_NEAR(r.Red, 1.0f - c.Red, 0.02f);
    EXPECT_EQ(r.Green, c.Green);
    EXPECT_EQ(r.Blue, c.Blue);
    EXPECT_EQ(r.Alpha, c.Alpha);
    EXPECT_NEAR(a.Green, 1.0f - c.Green, 0.02f);
    EXPECT_NEAR(a.Alpha, 1.0f - c.Alpha, 0.02f);
  }
}

TEST(StretchEqualise, MonochromaticisationGreysDarkPixelsThatAreBrightened) {
  // Flat at about 0.2 up to 0.15, then rising to 1.
  const Curve lift = {{0.0f, 0.15f, 0.5f, 1.0f}, {0.2f, 0.2f, 0.5f, 1.0f}};
  const ZoRGBAHDR colour(0.3f, 0.1f, 0.2f, 1.0f);
  // One level for each zone: below 1/64 a brightened pixel turns fully grey, from 1/64 to 1/16 it
  // is blended, and above 1/16 it keeps its colour.
  const float levels[] = {0.01f, 0.05f, 0.1f};
  const ZoBitmap source =
      Row({AtRelative(colour, levels[0]), AtRelative(colour, levels[1]), AtRelative(colour, levels[2])});
  ZoBitmap plain(source), mono(source);
  ASSERT_TRUE(Stretch(plain, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, lift,
                      ZoBitmap::ATTRIBUTE_BRIGHTNESS, false));
  ASSERT_TRUE(Stretch(mono, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, lift,
                      ZoBitmap::ATTRIBUTE_BRIGHTNESS, true));
  // The source pixel's grey at the brightness the curve alone gives. Damping must change the tint
  // but not the brightness, so this is the grey end of the blend.
  const auto greyAt = [&](std::int32_t x) {
    ZoRGBAHDR grey = source.PixelHDR(x, 0);
    return grey.GreyScale().SetBrightness(Relative(plain.PixelHDR(x, 0)) * WhiteBrightness());
  };
  const ZoRGBAHDR darkest = mono.PixelHDR(0, 0);
  EXPECT_NEAR(Relative(darkest), 0.2f, 0.01f);
  EXPECT_NEAR(darkest.Red, greyAt(0).Red, 2e-3f);
  EXPECT_NEAR(darkest.Blue, greyAt(0).Blue, 2e-3f);
  // The source has red 0.3 against blue 0.2, so equal channels mean that no tint is left.
  EXPECT_NEAR(darkest.Red, darkest.Blue, 2e-3f);
  // 0.05 keeps (0.05 - 1/64) x 64/3 = 0.7333 of its curve-adjusted colour.
  const ZoRGBAHDR dark = mono.PixelHDR(1, 0), curved = plain.PixelHDR(1, 0), grey = greyAt(1);
  EXPECT_NEAR(dark.Red, grey.Red + (curved.Red - grey.Red) * 0.73333f, 2e-3f);
  EXPECT_NEAR(dark.Green, grey.Green + (curved.Green - grey.Green) * 0.73333f, 2e-3f);
  EXPECT_EQ(mono.PixelHDR(2, 0), plain.PixelHDR(2, 0));
}

TEST(StretchEqualise, HueAndSaturationCurves) {
  const ZoBitmap source = Row({ZoRGBAHDR(0.6f, 0.4f, 0.45f, 1.0f), ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f)});
  // A flat curve at 0.5 sets every hue to half a turn from +b*, keeping the chroma.
  const Curve halfTurn = {{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}};
  ZoBitmap hue(source);
  ASSERT_TRUE(Stretch(hue, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, halfTurn,
                      ZoBitmap::ATTRIBUTE_HUE));
  ZoBitmap::ZoCIELAB before, after;
  source.PixelHDR(0, 0).ToCIELAB(before);
  hue.PixelHDR(0, 0).ToCIELAB(after);
  const float chroma = std::hypot(before.A, before.B);
  EXPECT_NEAR(after.A, 0.0f, 0.3f);
  EXPECT_NEAR(after.B, -chroma, 0.3f);
  // A pixel without chroma has no direction to turn, so it must come back bit for bit.
  EXPECT_EQ(hue.PixelHDR(1, 0), source.PixelHDR(1, 0)) << "black has no hue";

  const Curve none = {{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
  ZoBitmap grey(source);
  ASSERT_TRUE(Stretch(grey, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, none,
                      ZoBitmap::ATTRIBUTE_SATURATION));
  grey.PixelHDR(0, 0).ToCIELAB(after);
  // A curve of zeros takes the chroma away, while the lightness has to stay.
  EXPECT_LT(std::hypot(after.A, after.B), 0.3f);
  EXPECT_NEAR(after.L, before.L, 0.3f);
}

// The saturation curve's entry is table[(n - 1) x (C / Cmax)], the share a quotient in single
// precision. Colours are picked where C x (1 / Cmax) would name another entry and give another
// result, and each result is compared with the formula worked out here.
TEST(StretchEqualise, SaturationIndexesByTheShareOfTheReferenceChroma) {
  const Curve curve = {{0.0f, 0.3f, 0.7f, 1.0f}, {0.0f, 0.45f, 0.8f, 1.0f}};
  constexpr std::int32_t n = 65536;  // quality 1
  std::vector<float> table(n);
  // Expected results use the library's own table, so what is tested here is which entry gets read,
  // not how the curve is sampled.
  ASSERT_TRUE(ZoBitmap::BuildCurveTable(curve.x.data(), curve.y.data(), 4, 1.0f, table.data(), n));
  ZoBitmap::ZoCIELAB blue;
  ZoRGBAHDR(0.0f, 0.0f, 1.0f, 0.0f).ToCIELAB(blue);
  // The chroma of pure blue is the reference: a share of 1 means as much chroma as blue has.
  const float reference = std::sqrt(blue.A * blue.A + blue.B * blue.B);
  // Truncates, and keeps a share above 1 on the last entry, 65535.
  const auto index = [](float position) {
    return static_cast<std::int32_t>(std::fmin(position, static_cast<float>(n - 1)));
  };
  // The colour with its chroma from table entry i, damped near grey when mono is set.
  const auto curved = [&](const ZoRGBAHDR& colour, std::int32_t i, bool mono) {
    ZoBitmap::ZoCIELAB lab;
    colour.ToCIELAB(lab);
    const float chroma = std::sqrt(lab.A * lab.A + lab.B * lab.B);
    float target = table[i] * reference;
    const float damped = reference * 0.125f;
    // Only increases are damped, and only below an eighth of the reference. At a sixteenth, chroma
    // / damped is 0.5, so half of the increase remains.
    if (mono && chroma < damped && target > chroma) {
      target = chroma + (target - chroma) * (chroma / damped);
    }
    lab.A *= target / chroma;
    lab.B *= target / chroma;
    ZoRGBAHDR result = colour;
    return result.FromCIELAB(lab);
  };
  const auto chromaOf = [](const ZoRGBAHDR& colour) {
    ZoBitmap::ZoCIELAB lab;
    colour.ToCIELAB(lab);
    return std::sqrt(lab.A * lab.A + lab.B * lab.B);
  };
  std::vector<ZoRGBAHDR> colours;
  // Walks a 32 x 32 x 32 grid with red changing fastest: i = 1000 is red 8/31, green 1, blue 0.
  // Twelve colours are enough, so the search stops there.
  for (int i = 0; i < 32768 && colours.size() < 12; ++i) {
    const ZoRGBAHDR c((i % 32) / 31.0f, (i / 32 % 32) / 31.0f, (i / 1024) / 31.0f, 1.0f);
    const float chroma = chromaOf(c);
    const std::int32_t quotient = index(static_cast<float>(n - 1) * (chroma / reference));
    // Here 1 / reference is rounded before the multiplication, so the position can fall on the
    // other side of a whole number than the quotient's.
    const std::int32_t product = index(chroma * (1.0f / reference) * static_cast<float>(n - 1));
    // Neighbouring entries can still give the same colour, so the results must differ too. Testing
    // the indices first also keeps a chroma of 0, where both are 0, away from the division in
    // curved.
    if (quotient != product && !(curved(c, quotient, false) == curved(c, product, false))) {
      colours.push_back(c);
    }
  }
  // With an empty list the loops below would compare nothing and pass.
  ASSERT_FALSE(colours.empty()) << "no colour tells the two indices apart";
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "damped" : "not damped");
    ZoBitmap bitmap = Row(colours);
    ASSERT_TRUE(Stretch(bitmap, 0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, curve,
                        ZoBitmap::ATTRIBUTE_SATURATION, mono));
    for (std::size_t i = 0; i < colours.size(); ++i) {
      // The division must come first, as in the quotient above; another order of operations may
      // pick a neighbouring entry and break the exact comparison.
      const float share = chromaOf(colours[i]) / reference;
      EXPECT_EQ(bitmap.PixelHDR(static_cast<std::int32_t>(i), 0),
                curved(colours[i], index(static_cast<float>(n - 1) * share), mono))
          << "colour " << i;
    }
  }
}

}  // namespace
}  // namespace picta::test
