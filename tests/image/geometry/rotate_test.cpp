#include <gtest/gtest.h>

#include <cstring>

#include <picta/image/bitmap.h>
#include <picta/maths/constants.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;

const Layout kRgba32 = kLayouts[0];

TEST(Rotate, AnAngleBelowTheThresholdChangesNothing) {
  const ZoBitmap source = PatternBitmap(kRgba32, 9, 5);
  ZoBitmap bitmap(source);
  EXPECT_TRUE(bitmap.Rotate(-3, -3, 20, 20, 1e-7f, true));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  EXPECT_TRUE(dxt.Rotate(0, 0, 8, 8, -1e-7f, false));
  EXPECT_FALSE(dxt.Rotate(0, 0, 8, 8, 1.0f, false));
}

TEST(Rotate, RefusesNegativeWindowsAndEmptyBitmaps) {
  const ZoBitmap source = PatternBitmap(kRgba32, 9, 5);
  ZoBitmap bitmap(source);
  EXPECT_FALSE(bitmap.Rotate(0, 0, -1, 5, 0.5f, false));
  EXPECT_FALSE(bitmap.Rotate(0, 0, -1, -1, 0.5f, true));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap empty;
  EXPECT_FALSE(empty.Rotate(0, 0, 4, 4, 0.5f, false));
}

TEST(Rotate, AQuarterTurnUnfilteredIsRotateClockwise) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 33, 33);
    ZoBitmap turned(source);
    ASSERT_TRUE(turned.Rotate(0, 0, 33, 33, numina::PIO2, false));
    ZoBitmap expected(source);
    ASSERT_TRUE(expected.RotateClockwise());
    EXPECT_TRUE(SamePixels(turned, expected));
  }
}

TEST(Rotate, AWindowLargerThanTheBitmapHasATransparentBorder) {
  const ZoBitmap source = PatternBitmap(kRgba32, 100, 100);
  ZoBitmap bitmap(source);
  ASSERT_TRUE(bitmap.Rotate(-10, -10, 120, 120, 0.001f, false));
  ASSERT_EQ(bitmap.Width, 120);
  ASSERT_EQ(bitmap.Height, 120);
  for (std::int32_t y = 0; y < 120; ++y) {
    for (std::int32_t x = 0; x < 120; ++x) {
      if (x < 10 || x >= 110 || y < 10 || y >= 110) {
        ASSERT_EQ(bitmap.Pixel(x, y), ZoRGBA()) << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(bitmap.Pixel(60, 60), source.Pixel(50, 50));
}

TEST(Rotate, FilteredAveragesTheSamplesInsideAndIsTransparentOutside) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 40, 40));
  ASSERT_TRUE(bitmap.Fill(ZoRGBA(200, 100, 50, 255), 40, 40));
  // The window reaches 20 pixels past the bitmap on every side.
  ASSERT_TRUE(bitmap.Rotate(-20, -20, 80, 80, 0.3f, true));
  EXPECT_EQ(bitmap.Pixel(40, 40), ZoRGBA(200, 100, 50, 255));
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA());
  EXPECT_EQ(bitmap.Pixel(79, 40), ZoRGBA());

  // A pixel on the edge averages only the samples that fall inside: half a pixel of red
  // beside nothing still reads as full red.
  ZoBitmap edge;
  ASSERT_TRUE(edge.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 1, 1));
  ASSERT_TRUE(edge.Fill(ZoRGBA(255, 0, 0, 255), 1, 1));
  ASSERT_TRUE(edge.Rotate(0, 0, 1, 1, 0.01f, true));
  EXPECT_EQ(edge.Pixel(0, 0), ZoRGBA(255, 0, 0, 255));
}

TEST(Rotate, EveryLayoutGivesTheSameBytesWithOneAndSixteenThreads) {
  for (const Layout& layout : kLayouts) {
    const ZoBitmap source = PatternBitmap(layout, 47, 39);
    for (const bool filtered : {false, true}) {
      SCOPED_TRACE(testing::Message() << layout.name << (filtered ? " filtered" : ""));
      const ZoBitmap turned = test::SameWithOneAndSixteenThreads(
          source, [&](ZoBitmap& b) { return b.Rotate(-7, 5, 61, 53, 0.7f, filtered); });
      EXPECT_EQ(turned.Width, 61);
      EXPECT_EQ(turned.Height, 53);
      if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) {
        EXPECT_EQ(std::memcmp(turned.Palette, source.Palette, 1024), 0);
      }
    }
  }
}

TEST(Rotate, StandardLayoutGivesWhatTheGeneralPathGives) {
  for (const bool filtered : {false, true}) {
    EXPECT_TRUE(test::FastPathMatchesAccessors(47, 39, [&](ZoBitmap& b) {
      return b.Rotate(-3, -4, 55, 50, -2.1f, filtered);
    })) << filtered;
  }
}

}  // namespace
}  // namespace picta
