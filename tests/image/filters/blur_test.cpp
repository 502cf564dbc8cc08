/*
 * Pins down the mean that Blur takes over a neighbourhood given by one radius per axis: what
 * counts at the borders, how a limited area is treated and when the call is refused. Several tests
 * build a small bitmap, blur it in place and compare single pixels with sums worked out by hand.
 * Counting supplies whole-number HDR pixels, so those expectations can be compared exactly. The
 * layout and thread tests pass Blur as a lambda to shared helpers instead.
 */
#include <gtest/gtest.h>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using test::SameWithOneAndSixteenThreads;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// An HDR bitmap whose pixel (x, y) is x + width * y + 1 in every channel, so that sums are exact.
ZoBitmap Counting(std::int32_t width, std::int32_t height) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, width, height, 2, 1, 0, 3));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const auto v = static_cast<float>(x + width * y + 1);
      bitmap.PixelHDR(x, y, ZoRGBAHDR(v, v, v, v));
    }
  }
  return bitmap;
}

TEST(BlurTest, ZeroNeighbourhoodRewritesEveryLayoutUnchanged) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 7, 5);
    const ZoBitmap result = SameWithOneAndSixteenThreads(
        source, [](ZoBitmap& bitmap) { return bitmap.Blur(0, 0, false); });
    EXPECT_TRUE(SamePixels(result, source));
  }
}

TEST(BlurTest, CornerAveragesWhatLiesInsideOrWrapsToTheOppositeEdges) {
  // The rows are 1 2 3 4, then 5 6 7 8, then 9 10 11 12.
  const ZoBitmap source = Counting(4, 3);
  ZoBitmap clipped(source);
  // Without wrapping the divisor is the number of pixels inside the bitmap, so the corner gives 14
  // / 4 and not 14 / 9.
  ASSERT_TRUE(clipped.Blur(1, 1, false));
  // 1, 2, 5 and 6.
  EXPECT_EQ(clipped.PixelHDR(0, 0).Red, 3.5f);
  ZoBitmap wrapped(source);
  ASSERT_TRUE(wrapped.Blur(1, 1, true));
  // Rows 2, 0, 1 and columns 3, 0, 1: 12 + 9 + 10 + 4 + 1 + 2 + 8 + 5 + 6.
  EXPECT_EQ(wrapped.PixelHDR(0, 0).Red, 57.0f * (1.0f / 9.0f));
  // The expectation multiplies by the rounded reciprocal because EXPECT_EQ is exact and 57 / 9
  // could round to a different float.
  EXPECT_EQ(wrapped.PixelHDR(0, 0).Alpha, 57.0f * (1.0f / 9.0f));
}

TEST(BlurTest, WrappingGoesRoundAsOftenAsTheNeighbourhoodNeeds) {
  ZoBitmap bitmap = Counting(4, 1);
  ASSERT_TRUE(bitmap.Blur(5, 0, true));
  // Columns -5 .. 5 of 1, 2, 3, 4 repeated: 4 1 2 3 4 1 2 3 4 1 2.
  EXPECT_EQ(bitmap.PixelHDR(0, 0).Green, 27.0f * (1.0f / 11.0f));
}

TEST(BlurTest, AnAreaReadsItsNeighboursOutsideAndWritesOnlyItself) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 4, 1, 2, 1, 0, 3));
  const float values[4] = {1.0f, 4.0f, 16.0f, 64.0f};
  for (std::int32_t x = 0; x < 4; ++x) {
    bitmap.PixelHDR(x, 0, ZoRGBAHDR(values[x], values[x], values[x], 1.0f));
  }
  // The area is columns 1 and 2. Pixel 1 averages 1, 4 and 16, pixel 2 averages 4, 16 and 64, so
  // each reads one column outside the area.
  ASSERT_TRUE(bitmap.Blur(1, 0, false, 1, 0, 2, 1));
  EXPECT_EQ(bitmap.PixelHDR(0, 0).Red, 1.0f);
  EXPECT_EQ(bitmap.PixelHDR(1, 0).Red, 21.0f * (1.0f / 3.0f));
  // From the values before the blur, not from the new pixel 1.
  EXPECT_EQ(bitmap.PixelHDR(2, 0).Red, 84.0f * (1.0f / 3.0f));
  EXPECT_EQ(bitmap.PixelHDR(3, 0).Red, 64.0f);
}

TEST(BlurTest, EightBitResultsAreTruncated) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 1));
  bitmap.Pixel(0, 0, ZoRGBA(0, 0, 0, 255));
  bitmap.Pixel(1, 0, ZoRGBA(255, 255, 255, 255));
  ASSERT_TRUE(bitmap.Blur(1, 0, false));
  // The mean of 0 and 255 is 127.5, which rounding would turn into 128.
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(127, 127, 127, 255));
  EXPECT_EQ(bitmap.Pixel(1, 0), ZoRGBA(127, 127, 127, 255));
}

TEST(BlurTest, RunsToTheEndWhenCancelled) {
  ZoBitmap bitmap = Counting(4, 3);
  // Blur does not stop for this flag, unlike ReduceNoise and Smooth, which leave the pixels alone
  // when it is set beforehand.
  bitmap.Cancelled = true;
  ASSERT_TRUE(bitmap.Blur(1, 1, false));
  EXPECT_EQ(bitmap.PixelHDR(0, 0).Red, 3.5f);
  // 7, 8, 11 and 12 sum to 38; the last pixel shows that the work reached the final row.
  EXPECT_EQ(bitmap.PixelHDR(3, 2).Red, 9.5f);
}

TEST(BlurTest, SlicesGiveTheResultOfOneThreadInEveryLayout) {
  test::SameWithOneAndSixteenThreadsInEveryLayout(
      9, 37, [](ZoBitmap& bitmap) { return bitmap.Blur(2, 3, true); });
  // Columns 2 to 6 and rows 3 to 32 leave a margin on all four sides for the neighbourhood to
  // reach into.
  test::SameWithOneAndSixteenThreadsInEveryLayout(
      9, 37, [](ZoBitmap& bitmap) { return bitmap.Blur(1, 2, false, 2, 3, 5, 30); });
}

TEST(BlurTest, RefusalsLeaveTheBitmapAsItWas) {
  test::ExpectAreaAndDxtRefusals(
      [](ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
         std::int32_t height) { return bitmap.Blur(1, 1, false, x, y, width, height); });
  const ZoBitmap source = PatternBitmap(kLayouts[0], 6, 4);
  ZoBitmap bitmap(source);
  EXPECT_FALSE(bitmap.Blur(-1, 1, false));
  EXPECT_FALSE(bitmap.Blur(1, -1, true));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap empty;
  EXPECT_FALSE(empty.Blur(1, 1, false));
}

}  // namespace
}  // namespace picta
