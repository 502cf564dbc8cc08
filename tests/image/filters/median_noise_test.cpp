/*
 * Checks the median filter ReduceNoise on pictures small enough to sort the windows by hand: how
 * the ratio becomes a radius, how borders and alpha are treated, how passes build on each other,
 * and when nothing may change. WhiteSquare and PatternBitmap supply the inputs, the filter works
 * in place, and an untouched copy or a second bitmap filtered another way serves as the
 * expectation. Doing nothing and being cancelled both count as success; false is kept for
 * refusals.
 */
#include <gtest/gtest.h>

#include <limits>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

const Layout kRgba32 = kLayouts[0];
const ZoRGBA kBlack(0, 0, 0, 255);
const ZoRGBA kWhite(255, 255, 255, 255);

// A black 32-bit bitmap with a white square of side `side` whose top left corner is (x, y).
ZoBitmap WhiteSquare(std::int32_t size, std::int32_t x, std::int32_t y, std::int32_t side) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, size, size));
  for (std::int32_t py = 0; py < size; ++py) {
    for (std::int32_t px = 0; px < size; ++px) {
      const bool inside = px >= x && px < x + side && py >= y && py < y + side;
      bitmap.Pixel(px, py, inside ? kWhite : kBlack);
    }
  }
  return bitmap;
}

TEST(MedianNoiseTest, SmallRatiosAndNoPassesChangeNothing) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 5);
  const struct {
    float ratio;
    std::int32_t passes;
  } cases[] = {{0.003f, 5}, {1.0f, 0}, {1.0f, -3}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  // A ratio too small, a pass count of zero or less and a NaN ratio are not errors: the call
  // returns true and leaves the pixels alone.
  for (const auto& c : cases) {
    ZoBitmap bitmap(source);
    EXPECT_TRUE(bitmap.ReduceNoise(c.ratio, c.passes));
    EXPECT_TRUE(SamePixels(bitmap, source)) << c.ratio << " " << c.passes;
  }
}

TEST(MedianNoiseTest, TheRatioSetsTheWindowRadius) {
  ZoBitmap single = WhiteSquare(5, 2, 2, 1);
  ASSERT_TRUE(single.ReduceNoise(1.0f, 1));
  // One white sample among nine sorts last, so the fifth, the median, is black.
  EXPECT_EQ(single.Pixel(2, 2), kBlack);

  // A 3 x 3 window sees only white at the middle of a white 3 x 3 square; 5 x 5 sees 9 of 25.
  const struct {
    float ratio;
    ZoRGBA middle;
  } cases[] = {{0.5f, kWhite}, {1.9f, kWhite}, {2.5f, kBlack}};
  // The radius is the ratio cut to a whole number, but at least 1: 0.5 and 1.9 give 1, 2.5 gives
  // 2. With 9 white samples of 25 the thirteenth is still black.
  for (const auto& c : cases) {
    ZoBitmap bitmap = WhiteSquare(9, 3, 3, 3);
    ASSERT_TRUE(bitmap.ReduceNoise(c.ratio, 1));
    EXPECT_EQ(bitmap.Pixel(4, 4), c.middle) << c.ratio;
  }
}

TEST(MedianNoiseTest, AStraightEdgeStaysWhereItIs) {
  // White fills columns 4 to 7. A 3 x 3 window centred on column 3 holds 3 white samples of 9 and
  // stays black, one on column 4 holds 6 and stays white, so further passes change nothing either.
  ZoBitmap bitmap = WhiteSquare(8, 4, 0, 8);
  const ZoBitmap source(bitmap);
  ASSERT_TRUE(bitmap.ReduceNoise(1.0f, 3));
  EXPECT_TRUE(SamePixels(bitmap, source));
}

TEST(MedianNoiseTest, TheWindowRepeatsTheBorderPixels) {
  ZoBitmap row;
  ASSERT_TRUE(row.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 3, 1));
  row.Pixel(0, 0, ZoRGBA(10, 10, 10, 255));
  row.Pixel(1, 0, ZoRGBA(200, 200, 200, 255));
  row.Pixel(2, 0, ZoRGBA(30, 30, 30, 255));
  ASSERT_TRUE(row.ReduceNoise(1.0f, 1));
  // The single row is repeated above and below, so each sample counts three times. The windows
  // reduce to 10 10 200, then 10 200 30, then 200 30 30, with medians 10, 30 and 30.
  EXPECT_EQ(row.Pixel(0, 0), ZoRGBA(10, 10, 10, 255));
  EXPECT_EQ(row.Pixel(1, 0), ZoRGBA(30, 30, 30, 255));
  EXPECT_EQ(row.Pixel(2, 0), ZoRGBA(30, 30, 30, 255));

  ZoBitmap single;
  ASSERT_TRUE(single.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 1, 1, 2, 1, 0, 3));
  single.PixelHDR(0, 0, ZoRGBAHDR(5.0f, -1.0f, 0.25f, 0.5f));
  // Every sample is the same pixel. The exact comparison also shows that HDR values above 1 and
  // below 0 pass through unclamped.
  ASSERT_TRUE(single.ReduceNoise(2.0f, 2));
  EXPECT_EQ(single.PixelHDR(0, 0), ZoRGBAHDR(5.0f, -1.0f, 0.25f, 0.5f));
}

TEST(MedianNoiseTest, AlphaNeverChanges) {
  for (const Layout& layout : {kLayouts[0], kLayouts[1], kLayouts[3]}) {
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 9, 7);
    ZoBitmap bitmap(source);
    ASSERT_TRUE(bitmap.ReduceNoise(1.5f, 2));
    // Without a visible change the alpha comparison below would hold trivially.
    EXPECT_FALSE(SamePixels(bitmap, source));
    for (std::int32_t y = 0; y < 7; ++y) {
      for (std::int32_t x = 0; x < 9; ++x) {
        EXPECT_EQ(bitmap.PixelHDR(x, y).Alpha, source.PixelHDR(x, y).Alpha);
      }
    }
  }
}

TEST(MedianNoiseTest, EachPassReadsThePreviousOne) {
  const ZoBitmap source = PatternBitmap(kRgba32, 12, 10);
  ZoBitmap twice(source);
  ASSERT_TRUE(twice.ReduceNoise(1.0f, 2));
  ZoBitmap stepwise(source);
  ASSERT_TRUE(stepwise.ReduceNoise(1.0f, 1));
  ASSERT_TRUE(stepwise.ReduceNoise(1.0f, 1));
  EXPECT_TRUE(SamePixels(twice, stepwise));
}

TEST(MedianNoiseTest, APalettisedBitmapTakesTheEntriesOfTheMedianColours) {
  ZoBitmap palettised = PatternBitmap(kLayouts[6], 10, 8);
  // With a grey ramp as the palette, the median of any window is itself an entry, so the
  // palettised result can match the direct one exactly. The ramp must be in place before the copy
  // is made and converted.
  for (std::int32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palettised.Palette[i] = ZoRGBA(v, v, v, 255);
  }
  ZoBitmap direct(palettised);
  ASSERT_TRUE(direct.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 32));
  ASSERT_TRUE(palettised.ReduceNoise(1.0f, 1));
  ASSERT_TRUE(direct.ReduceNoise(1.0f, 1));
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) EXPECT_EQ(palettised.Pixel(x, y), direct.Pixel(x, y));
  }
}

TEST(MedianNoiseTest, SlicesGiveTheResultOfOneThreadInEveryLayout) {
  test::SameWithOneAndSixteenThreadsInEveryLayout(
      10, 37, [](ZoBitmap& bitmap) { return bitmap.ReduceNoise(1.5f, 2); });
  // This run differs in radius, 2 instead of 1, and covers columns 1 to 7 and rows 3 to 32 only.
  test::SameWithOneAndSixteenThreadsInEveryLayout(
      10, 37, [](ZoBitmap& bitmap) { return bitmap.ReduceNoise(2.0f, 1, 1, 3, 7, 30); });
}

TEST(MedianNoiseTest, ACancelledBitmapStaysAsItWas) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 5);
  ZoBitmap bitmap(source);
  bitmap.Cancelled = true;
  // The return value does not reveal the cancellation; a caller has to look at the flag.
  EXPECT_TRUE(bitmap.ReduceNoise(1.0f, 3));
  EXPECT_TRUE(SamePixels(bitmap, source));
}

TEST(MedianNoiseTest, RefusalsLeaveTheBitmapAsItWas) {
  test::ExpectAreaAndDxtRefusals(
      [](ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
         std::int32_t height) { return bitmap.ReduceNoise(1.0f, 1, x, y, width, height); });
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 4);
  ZoBitmap bitmap(source);
  // No scratch can be had for a window of radius 2^30.
  EXPECT_FALSE(bitmap.ReduceNoise(2e9f, 1));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap empty;
  EXPECT_FALSE(empty.ReduceNoise(1.0f, 1));
}

}  // namespace
}  // namespace picta
