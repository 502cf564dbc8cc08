/*
 * Runs the colour operations of ZoBitmap on small bitmaps whose results can be worked out by hand
 * or with the colour types' own methods. A test usually keeps a source, runs an operation on a
 * copy, and compares pixels, palette entries or brightness with the source or a computed value.
 * The first tests cover what several operations share: refusing an area or a format, and working
 * on a palette. The later ones take single operations and check their formulas, limits and edge
 * values. No test depends on another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <limits>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using Operation = std::function<bool(ZoBitmap&)>;

float BrightnessOf(const ZoRGBAHDR& c) { return c.Brightness(); }

// HDR floats keep the expected values free of byte rounding, and the default 2 x 2 size lets a
// test change one pixel and look at another.
ZoBitmap Uniform(const ZoRGBAHDR& colour, std::int32_t width = 2, std::int32_t height = 2) {
  return MakeHdr(width, height, [&](std::int32_t, std::int32_t) { return colour; });
}

// DXT1 packs pixels in 4 x 4 blocks, so 8 x 8 is two whole blocks each way. No colours are
// written; the bitmap serves only for return values and for comparison with its own copies.
ZoBitmap Dxt() {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  return bitmap;
}

// These pick layouts by position, so reordering kLayouts changes what the tests run on. The entry
// at 6 has to be palettised, as PaletteAdjustments reads 256 palette entries from it.
const Layout kRgba32 = kLayouts[0];
const Layout kHdr128 = kLayouts[1];
const Layout kPalettised = kLayouts[6];

TEST(ColourAdjustments, AnAreaOutsideTheBitmapChangesNothing) {
  // On an 8 x 8 bitmap the last valid index is 7, so 8 is the first start outside, tried in x, in
  // y and in both. The gamma ratio 0.003 changes nothing and gives true on DXT in the next test;
  // false here shows that the area is checked even for such a ratio.
  const Operation operations[] = {
      [](ZoBitmap& b) { return b.Invert(8, 0, 1, 1); },
      [](ZoBitmap& b) { return b.RedGreenBlueBalance(0.5f, 0.5f, 0.5f, 0, 8, 1, 1); },
      [](ZoBitmap& b) { return b.GreyScale(8, 8, -1, -1); },
      [](ZoBitmap& b) { return b.Sepia(1.0f, 9, 0, -1, -1); },
      [](ZoBitmap& b) { return b.BrightnessContrast(0.5f, true, 0.5f, true, 1.0f, 1.0f, 0, 8); },
      [](ZoBitmap& b) { return b.Gamma(0.003f, 1.0f, 8, 0); },
  };
  const ZoBitmap source = PatternBitmap(kRgba32, 8, 8);
  for (const Operation& operation : operations) {
    ZoBitmap bitmap(source);
    EXPECT_FALSE(operation(bitmap));
    EXPECT_TRUE(SamePixels(bitmap, source));
  }
}

// Balance ratios up to 0.0039 and a gamma ratio of 0.003 count as no change and succeed whatever
// the format. Sepia and brightness have no such way out: they refuse DXT even with ratios of 0.
// Either way the bitmap must stay as it was.
TEST(ColourAdjustments, RefuseDxtButForRatiosThatChangeNothing) {
  const struct {
    const char* name;
    Operation operation;
    bool result;
  } cases[] = {
      {"invert", [](ZoBitmap& b) { return b.Invert(); }, false},
      {"balance inactive", [](ZoBitmap& b) { return b.RedGreenBlueBalance(0.003f, -0.003f, 0.0039f); }, true},
      {"balance", [](ZoBitmap& b) { return b.RedGreenBlueBalance(0.0f, 0.0f, 0.5f); }, false},
      {"grey", [](ZoBitmap& b) { return b.GreyScale(); }, false},
      {"sepia", [](ZoBitmap& b) { return b.Sepia(0.0f); }, false},
      {"brightness", [](ZoBitmap& b) { return b.BrightnessContrast(0.0f, false, 0.0f, false, 0.0f, 1.0f); }, false},
      {"gamma inactive", [](ZoBitmap& b) { return b.Gamma(0.003f, 1.0f); }, true},
      {"gamma", [](ZoBitmap& b) { return b.Gamma(0.01f, 1.0f); }, false},
  };
  const ZoBitmap source = Dxt();
  for (const auto& c : cases) {
    ZoBitmap bitmap(source);
    EXPECT_EQ(c.operation(bitmap), c.result) << c.name;
    EXPECT_TRUE(SamePixels(bitmap, source)) << c.name;
  }
}

TEST(Invert, InvertsColourInsideTheAreaAndKeepsAlpha) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 5);
  ZoBitmap bitmap(source);
  // Covers columns 1 to 3 and rows 2 to 3, with untouched pixels left on all four sides, so that a
  // spill in any direction shows.
  ASSERT_TRUE(bitmap.Invert(1, 2, 3, 2));
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      ZoRGBA expected = source.Pixel(x, y);
      if (x >= 1 && x < 4 && y >= 2 && y < 4) expected.Invert();
      EXPECT_EQ(bitmap.Pixel(x, y), expected) << x << ", " << y;
    }
  }
  // Float pixels are refused even for the whole bitmap.
  ZoBitmap hdr = PatternBitmap(kHdr128, 3, 3);
  EXPECT_FALSE(hdr.Invert());
}

// All pixels share one palette, so a change to part of the bitmap cannot be expressed in it. The
// operations must refuse a part and leave both indices and palette alone.
TEST(PaletteAdjustments, ChangeThePaletteOfTheWholeBitmapOnly) {
  const struct {
    const char* name;
    // The width is a parameter so that one entry serves both runs: 4 of the 5 columns, which is
    // refused, and -1, which reaches the edge and is accepted.
    std::function<bool(ZoBitmap&, std::int32_t width)> operation;
    std::function<ZoRGBA(ZoRGBA)> entry;
  } cases[] = {
      {"invert", [](ZoBitmap& b, std::int32_t w) { return b.Invert(0, 0, w, -1); },
       [](ZoRGBA c) { return c.Invert(); }},
      {"grey", [](ZoBitmap& b, std::int32_t w) { return b.GreyScale(0, 0, w, -1); },
       [](ZoRGBA c) { return c.GreyScale(); }},
      {"sepia", [](ZoBitmap& b, std::int32_t w) { return b.Sepia(0.0f, 0, 0, w, -1); },
       [](ZoRGBA c) { return c; }},
  };
  const ZoBitmap source = PatternBitmap(kPalettised, 5, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZoBitmap bitmap(source);
    EXPECT_FALSE(c.operation(bitmap, 4));
    EXPECT_TRUE(SamePixels(bitmap, source));
    EXPECT_TRUE(std::equal(bitmap.Palette, bitmap.Palette + 256, source.Palette));
    ASSERT_TRUE(c.operation(bitmap, -1));
    // Still true after the palette has changed, as the stored indices stay the same; the palette
    // is therefore compared separately.
    EXPECT_TRUE(SamePixels(bitmap, source));
    for (std::int32_t i = 0; i < 256; ++i) EXPECT_EQ(bitmap.Palette[i], c.entry(source.Palette[i]));
  }
  // The table above takes its grey from ZoRGBA::GreyScale itself, so equal channels and kept alpha
  // are checked here without relying on it.
  ZoBitmap bitmap(source);
  ASSERT_TRUE(bitmap.GreyScale());
  for (std::int32_t i = 0; i < 256; ++i) {
    const ZoRGBA entry = bitmap.Palette[i];
    EXPECT_TRUE(entry.Red == entry.Green && entry.Green == entry.Blue) << i;
    EXPECT_EQ(entry.Alpha, source.Palette[i].Alpha);
  }
}

TEST(RedGreenBlueBalance, MultipliesEachChannelByOnePlusItsRatio) {
  const ZoBitmap pattern = PatternBitmap(kRgba32, 4, 4);
  ZoBitmap unchanged(pattern);
  ASSERT_TRUE(unchanged.RedGreenBlueBalance(0.003f, -0.003f, 0.0039f));
  EXPECT_TRUE(SamePixels(unchanged, pattern));

  ZoBitmap hdr = Uniform(ZoRGBAHDR(0.2f, 0.3f, 0.4f, 0.6f));
  ASSERT_TRUE(hdr.RedGreenBlueBalance(0.0f, 0.0f, 0.5f));
  EXPECT_EQ(hdr.PixelHDR(1, 1), ZoRGBAHDR(0.2f, 0.3f, 0.4f * 1.5f, 0.6f));
  // Red is halved and green doubled in pixel (1, 0) alone. Blue has ratio 0 and keeps the 0.6 left
  // by the call before, in this pixel and in its neighbours.
  ASSERT_TRUE(hdr.RedGreenBlueBalance(-0.5f, 1.0f, 0.0f, 1, 0, 1, 1));
  EXPECT_EQ(hdr.PixelHDR(1, 0), ZoRGBAHDR(0.1f, 0.6f, 0.4f * 1.5f, 0.6f));
  EXPECT_EQ(hdr.PixelHDR(0, 0), ZoRGBAHDR(0.2f, 0.3f, 0.4f * 1.5f, 0.6f));

  // Bytes are limited by the byte conversion only.
  ZoBitmap bytes = MakeRgba(2, 1, [](std::int32_t x, std::int32_t) {
    return x == 0 ? ZoRGBA(10, 20, 100, 77) : ZoRGBA(10, 20, 200, 77);
  });
  ASSERT_TRUE(bytes.RedGreenBlueBalance(0.0f, 0.0f, 0.5f));
  // 100 x 1.5 = 150 fits in a byte; 200 x 1.5 = 300 does not and stops at 255 instead of wrapping
  // round.
  EXPECT_EQ(bytes.Pixel(0, 0), ZoRGBA(10, 20, 150, 77));
  EXPECT_EQ(bytes.Pixel(1, 0), ZoRGBA(10, 20, 255, 77));
}

TEST(GreyScale, GivesEqualChannelsOfTheSameLightness) {
  for (const Layout& layout : kLayouts) {
    // Grey in a palettised bitmap is a change of palette, covered by PaletteAdjustments.
    if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) continue;
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 6, 6);
    ZoBitmap bitmap(source);
    ASSERT_TRUE(bitmap.GreyScale());
    for (std::int32_t y = 0; y < 6; ++y) {
      for (std::int32_t x = 0; x < 6; ++x) {
        const ZoRGBAHDR c = bitmap.PixelHDR(x, y);
        EXPECT_EQ(c.Red, c.Green);
        EXPECT_EQ(c.Green, c.Blue);
        EXPECT_EQ(c.Alpha, source.PixelHDR(x, y).Alpha);
      }
    }
  }
  // Equal channels alone would also pass for a wrong grey. In L*a*b* the lightness has to stay
  // within 0.5 of the original while A and B, which carry the colour, fall to about 0.
  ZoBitmap::ZoCIELAB before, after;
  const ZoRGBAHDR colour(0.7f, 0.2f, 0.4f, 1.0f);
  ZoBitmap hdr = Uniform(colour, 1, 1);
  ASSERT_TRUE(hdr.GreyScale());
  colour.ToCIELAB(before);
  hdr.PixelHDR(0, 0).ToCIELAB(after);
  EXPECT_NEAR(after.L, before.L, 0.5f);
  EXPECT_NEAR(after.A, 0.0f, 0.5f);
  EXPECT_NEAR(after.B, 0.0f, 0.5f);
}

TEST(Sepia, BlendsTowardTheTintedGrey) {
  const ZoBitmap pattern = PatternBitmap(kRgba32, 5, 20);
  ZoBitmap unchanged(pattern);
  ASSERT_TRUE(unchanged.Sepia(0.0f));
  EXPECT_TRUE(SamePixels(unchanged, pattern));

  // The expected tint starts from the colour's own grey, not from an assumed exact 1. Red may pass
  // 1, as HDR values are not limited.
  ZoRGBAHDR grey(1.0f, 1.0f, 1.0f, 0.4f);
  grey.GreyScale();
  ZoBitmap white = Uniform(ZoRGBAHDR(1.0f, 1.0f, 1.0f, 0.4f));
  ASSERT_TRUE(white.Sepia(1.0f));
  const ZoRGBAHDR tinted = white.PixelHDR(1, 1);
  EXPECT_FLOAT_EQ(tinted.Red, grey.Red * 1.1f);
  EXPECT_FLOAT_EQ(tinted.Green, grey.Green * 0.88f);
  EXPECT_FLOAT_EQ(tinted.Blue, grey.Blue * 0.55f);
  EXPECT_EQ(tinted.Alpha, 0.4f);

  ZoBitmap half = Uniform(ZoRGBAHDR(1.0f, 1.0f, 1.0f, 0.4f));
  ASSERT_TRUE(half.Sepia(0.5f));
  // Halfway from the original to the tint: with a grey of 1, blue is 1 + 0.5 x (0.55 - 1) = 0.775.
  EXPECT_FLOAT_EQ(half.PixelHDR(0, 0).Blue, 1.0f + 0.5f * (grey.Blue * 0.55f - 1.0f));
}

TEST(BrightnessContrast, AddsOrMultipliesBrightness) {
  ZoBitmap added = Uniform(ZoRGBAHDR(0.3f, 0.4f, 0.7f, 0.5f));
  // Added brightness is half the ratio: 0.2 adds 0.1 to each channel. The later ratio of -1 takes
  // away 0.5, so red 0.4 and green 0.5 stop at 0 and blue 0.8 becomes 0.3.
  ASSERT_TRUE(added.BrightnessContrast(0.2f, true, 0.0f, false, 0.0f, 1.0f));
  const ZoRGBAHDR plus = added.PixelHDR(0, 0);
  EXPECT_FLOAT_EQ(plus.Red, 0.4f);
  EXPECT_FLOAT_EQ(plus.Green, 0.5f);
  EXPECT_FLOAT_EQ(plus.Blue, 0.8f);
  EXPECT_EQ(plus.Alpha, 0.5f);
  ASSERT_TRUE(added.BrightnessContrast(-1.0f, true, 0.0f, false, 0.0f, 1.0f));
  const ZoRGBAHDR minus = added.PixelHDR(1, 1);
  EXPECT_EQ(minus.Red, 0.0f);
  EXPECT_EQ(minus.Green, 0.0f);
  EXPECT_FLOAT_EQ(minus.Blue, 0.3f);

  const ZoRGBAHDR colour(0.2f, 0.3f, 0.25f, 1.0f);
  ZoBitmap multiplied = Uniform(colour);
  ASSERT_TRUE(multiplied.BrightnessContrast(1.0f, false, 0.0f, false, 0.0f, 1.0f));
  // The factor is 2^(1.5 x ratio), 2^1.5 = 2.828 for a ratio of 1.
  EXPECT_NEAR(BrightnessOf(multiplied.PixelHDR(0, 0)) / BrightnessOf(colour), 2.8284271f, 0.01f);

  ZoBitmap black = Uniform(ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(black.BrightnessContrast(1.0f, false, 0.0f, false, 0.0f, 1.0f));
  EXPECT_EQ(black.PixelHDR(0, 0), ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(BrightnessContrast, StretchesBrightnessAroundMidGrey) {
  // Reference in the fast road test uses FastBrightness for a quality below 0.33, so 0.2 takes the
  // estimate and 1.0 the full brightness. Both have to meet the same tolerance.
  for (const float quality : {1.0f, 0.2f}) {
    SCOPED_TRACE(quality);
    for (const float level : {0.4f, 0.7f, 0.8f, 0.9f}) {
      const ZoRGBAHDR grey(level, level, level, 1.0f);
      ZoBitmap bitmap = Uniform(grey, 1, 1);
      // The slope is 2^(0.75 x ratio), 1.6818 for a ratio of 1: a brightness of 0.7 moves to 0.2 x
      // 1.6818 + 0.5 = 0.836.
      ASSERT_TRUE(bitmap.BrightnessContrast(0.0f, false, 1.0f, false, 0.0f, quality));
      // A target below 0 is taken as 0.
      const float expected = std::max((BrightnessOf(grey) - 0.5f) * 1.6817929f + 0.5f, 0.0f);
      EXPECT_NEAR(BrightnessOf(bitmap.PixelHDR(0, 0)), expected, 0.01f) << level;
    }
  }
  ZoBitmap black = Uniform(ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(black.BrightnessContrast(0.0f, false, 1.0f, false, 0.0f, 1.0f));
  EXPECT_EQ(black.PixelHDR(0, 0), ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f));
}

// The Chebyshev distance of (x, y) from (cx, cy).
std::int32_t Distance(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  // Points at one distance form a square, corners included, which matches the window local
  // contrast looks at.
  return std::max(std::abs(x - cx), std::abs(y - cy));
}

TEST(BrightnessContrast, LocalContrastReachesItsRadius) {
  // 128 x 128: a 64th of the side is 2, so contrastArea 1.5 reaches 3 pixels and 0 reaches 1.
  const ZoRGBAHDR dark(0.2f, 0.2f, 0.2f, 1.0f);
  // The same operation on a bitmap without the spot gives the reference, so any difference between
  // the two results comes from the spot.
  const ZoBitmap plain = Uniform(dark, 128, 128);
  ZoBitmap spot(plain);
  spot.PixelHDR(64, 64, ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f));
  for (const auto& [contrastArea, radius] : {std::pair{1.5f, 3}, std::pair{0.0f, 1}}) {
    SCOPED_TRACE(contrastArea);
    ZoBitmap reference(plain);
    ZoBitmap bitmap(spot);
    // The window is set by the bitmap's size, not the area's.
    ASSERT_TRUE(reference.BrightnessContrast(0.0f, false, 1.0f, true, contrastArea, 1.0f, 40, 40, 50, 50));
    ASSERT_TRUE(bitmap.BrightnessContrast(0.0f, false, 1.0f, true, contrastArea, 1.0f, 40, 40, 50, 50));
    // Goes 8 pixels out from the spot, well past the larger radius of 3 and well inside the area,
    // which spans 40 to 89.
    for (std::int32_t y = 56; y <= 72; ++y) {
      for (std::int32_t x = 56; x <= 72; ++x) {
        const std::int32_t d = Distance(x, y, 64, 64);
        if (d == 0) continue;
        const float b = BrightnessOf(bitmap.PixelHDR(x, y));
        if (d <= radius) {
          // Darker than the brighter neighbourhood: pushed further down.
          EXPECT_LT(b, BrightnessOf(reference.PixelHDR(x, y)) - 0.01f) << x << ", " << y;
        } else {
          // Exact equality: beyond the radius the spot must have no influence at all.
          EXPECT_EQ(bitmap.PixelHDR(x, y), reference.PixelHDR(x, y)) << x << ", " << y;
        }
      }
    }
    // Outside the area nothing changes.
    EXPECT_EQ(bitmap.PixelHDR(39, 64), dark);
    // Where the neighbourhood is as bright as the pixel there is nothing to stretch, so the
    // brightness stays.
    EXPECT_NEAR(BrightnessOf(reference.PixelHDR(50, 50)), BrightnessOf(dark), 0.01f);
  }
}

TEST(BrightnessContrast, LocalContrastWithoutATableComputesThePower) {
  const ZoBitmap source = PatternBitmap(kHdr128, 12, 12);
  ZoBitmap tabled(source), untabled(source);
  ASSERT_TRUE(tabled.BrightnessContrast(0.0f, false, 0.7f, true, 1.0f, 1.0f));
  ASSERT_TRUE(untabled.BrightnessContrast(0.0f, false, 0.7f, true, 1.0f, 0.01f));
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 12; ++x) {
      // The runs differ only in quality. The tolerance is 2 percent of the brightness plus 0.001,
      // which keeps it from vanishing near black: at 0.5 it is 0.011.
      EXPECT_NEAR(BrightnessOf(untabled.PixelHDR(x, y)), BrightnessOf(tabled.PixelHDR(x, y)),
                  0.02f * BrightnessOf(tabled.PixelHDR(x, y)) + 1e-3f);
    }
  }
}

TEST(Gamma, RaisesChannelsToThePowerOfTheRatio) {
  const struct {
    float ratio;
    float quality;
    // The bytes fit a scale of 256 with the fraction dropped: 0.82125 x 256 = 210.2 and 0.0896 x
    // 256 = 22.9. Rounding on a scale of 255 would give 209 and 23.
    std::uint8_t expected;
  } cases[] = {
      {1.0f, 1.0f, 210},   // 0.501953125^(1/3.5) = 0.82125
      {-1.0f, 1.0f, 22},   // 0.501953125^3.5 = 0.0896
      {1.0f, 0.0f, 210},   // no table: the power itself
      {-1.0f, 0.001f, 22},
  };
  for (const auto& c : cases) {
    ZoBitmap bitmap = MakeRgba(1, 1, [](std::int32_t, std::int32_t) { return ZoRGBA(128, 128, 128, 9); });
    ASSERT_TRUE(bitmap.Gamma(c.ratio, c.quality));
    EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(c.expected, c.expected, c.expected, 9))
        << c.ratio << " " << c.quality;
  }
  // Outside 0 .. 1 the power is computed; below 0 there is no real power and the value
  // becomes 0.
  ZoBitmap hdr = Uniform(ZoRGBAHDR(2.0f, -0.5f, std::bit_cast<float>(0x3F7FFFFFu), 0.5f), 1, 1);
  // The blue value is the largest float below 1, at the very top of the range 0 to 1, and has to
  // come out near 1. For green, std::pow of a negative base with this exponent would give NaN,
  // which the comparison with 0 would not accept.
  ASSERT_TRUE(hdr.Gamma(1.0f, 0.7f));
  const ZoRGBAHDR c = hdr.PixelHDR(0, 0);
  EXPECT_FLOAT_EQ(c.Red, std::pow(2.0f, 1.0f / 3.5f));
  EXPECT_EQ(c.Green, 0.0f);
  EXPECT_NEAR(c.Blue, 1.0f, 1e-4f);
  EXPECT_EQ(c.Alpha, 0.5f);
}

}  // namespace
}  // namespace picta::test
