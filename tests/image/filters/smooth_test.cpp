/*
 * Checks Smooth, a weighted mean whose weights fall with distance and, when the second argument is
 * not zero, also with the difference in luminance. Impulse makes the weights readable, since each
 * output pixel near the single bright one is its weight over the total; Edge shows whether a sharp
 * step survives. The remaining tests cover extreme ratios, limited areas, threads, refusals and
 * cancellation. The part-way cancel test first runs a full smoothing, which gives it both the
 * expected new rows and a first guess for the delay.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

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

// A black HDR bitmap with one pixel of 1.0 in every channel.
ZoBitmap Impulse(std::int32_t size, std::int32_t x, std::int32_t y) {
  // Only one pixel is written, so the tests depend on Create leaving the others at zero.
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, size, size, 2, 1, 0, 3));
  bitmap.PixelHDR(x, y, ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f));
  return bitmap;
}

// An 8-bit bitmap, black left of column split and white from it on.
ZoBitmap Edge(std::int32_t width, std::int32_t height, std::int32_t split) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height));
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t v = x < split ? 0 : 255;
      bitmap.Pixel(x, y, ZoRGBA(v, v, v, 255));
    }
  }
  return bitmap;
}

TEST(SmoothTest, HalfRatioWeighsEdgeNeighboursHalfAndCornersByTheirCoveredPart) {
  ZoBitmap bitmap = Impulse(5, 2, 2);
  ASSERT_TRUE(bitmap.Smooth(0.5f, 0.0f));
  // Ratio 0.5 gives the radius 2 * 0.5 + 1 = 2. A direct neighbour weighs 1 - 1/2; a diagonal one
  // weighs 1 - 1.414/2 = 0.293, faded by 2 - 1.414 = 0.586 to about 0.172. The total is about
  // 3.69.
  const float corner = (1.0f - std::sqrt(2.0f) / 2.0f) * (2.0f - std::sqrt(2.0f));
  const float total = 1.0f + 4 * 0.5f + 4 * corner;
  EXPECT_NEAR(bitmap.PixelHDR(2, 2).Red, 1.0f / total, 1e-6f);
  EXPECT_NEAR(bitmap.PixelHDR(1, 2).Green, 0.5f / total, 1e-6f);
  EXPECT_NEAR(bitmap.PixelHDR(3, 1).Blue, corner / total, 1e-6f);
  EXPECT_NEAR(bitmap.PixelHDR(2, 2).Alpha, 1.0f / total, 1e-6f);
  // Two pixels from the impulse, one more than this ratio reaches.
  EXPECT_EQ(bitmap.PixelHDR(0, 2).Red, 0.0f);

  // At the corner of the bitmap only the taps inside count.
  ZoBitmap corner_bitmap = Impulse(5, 0, 0);
  ASSERT_TRUE(corner_bitmap.Smooth(0.5f, 0.0f));
  // Inside are the centre with 1, two direct neighbours with 0.5 each and one diagonal, so the
  // total is 2 + corner.
  EXPECT_NEAR(corner_bitmap.PixelHDR(0, 0).Red, 1.0f / (2.0f + corner), 1e-6f);
}

TEST(SmoothTest, RatioOneReachesTwoPixelsAndNoFurther) {
  ZoBitmap bitmap = Impulse(9, 4, 4);
  ASSERT_TRUE(bitmap.Smooth(1.0f, 0.0f));
  // The radius is 3 and the diagonal distance 2.83, so a small weight of about 0.01 remains. The
  // two pixels checked next lie exactly 3 away, where the weight is 0.
  EXPECT_GT(bitmap.PixelHDR(2, 2).Red, 0.0f);
  EXPECT_EQ(bitmap.PixelHDR(1, 4).Red, 0.0f);
  EXPECT_EQ(bitmap.PixelHDR(4, 1).Red, 0.0f);
  // Weight 1 - 2/3 two pixels out, against the centre's 1; both windows lie inside.
  EXPECT_NEAR(bitmap.PixelHDR(2, 4).Red / bitmap.PixelHDR(4, 4).Red, 1.0f / 3.0f, 1e-5f);
}

TEST(SmoothTest, SmallOrNaNRatiosChangeNothing) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 5);
  for (const float ratio : {0.0039f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    ZoBitmap bitmap(source);
    EXPECT_TRUE(bitmap.Smooth(ratio, 0.0f));
    EXPECT_TRUE(SamePixels(bitmap, source));
  }
}

TEST(SmoothTest, PreservedEdgesStaySharp) {
  const ZoBitmap source = Edge(8, 4, 4);
  ZoBitmap preserved(source);
  // Black and white differ by 1 in luminance, which the factor of 4 times the edge argument turns
  // into 1 - 4 = -3, held at 0. Each side therefore averages only its own colour.
  ASSERT_TRUE(preserved.Smooth(1.0f, 1.0f));
  EXPECT_TRUE(SamePixels(preserved, source));
  ZoBitmap blurred(source);
  ASSERT_TRUE(blurred.Smooth(1.0f, 0.0f));
  EXPECT_GT(blurred.Pixel(3, 1).Red, 0);
  EXPECT_LT(blurred.Pixel(4, 1).Red, 255);
}

TEST(SmoothTest, PreservingEdgesTakesNeighboursFromTheAreaOnly) {
  const ZoBitmap source = Edge(8, 4, 4);
  ZoBitmap preserved(source);
  // So small an edge argument hardly changes the weights, but not being zero it limits the samples
  // to the area. Columns 0 to 3 are all black, so nothing changes.
  ASSERT_TRUE(preserved.Smooth(1.0f, 1e-6f, 0, 0, 4, 4));
  EXPECT_TRUE(SamePixels(preserved, source));
  ZoBitmap plain(source);
  ASSERT_TRUE(plain.Smooth(1.0f, 0.0f, 0, 0, 4, 4));
  // With the edge argument at zero, column 3 also reads the white column 4 outside the area, which
  // itself must not be written.
  EXPECT_GT(plain.Pixel(3, 2).Red, 0);
  EXPECT_EQ(plain.Pixel(4, 2).Red, 255);
}

TEST(SmoothTest, PreservingEdgesReadsEightBitColours) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 3, 3, 2, 1, 0, 3));
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 3; ++x) bitmap.PixelHDR(x, y, ZoRGBAHDR(2.0f, 0.5f, -1.0f, 1.0f));
  }
  ZoBitmap plain(bitmap);
  ASSERT_TRUE(plain.Smooth(0.5f, 0.0f));
  EXPECT_NEAR(plain.PixelHDR(1, 1).Red, 2.0f, 1e-6f);
  // A non-zero edge argument reads each pixel as bytes: 2.0 is held at 255, 0.5 becomes 127 and
  // -1.0 becomes 0. The field is uniform, so the mean shows these values directly.
  ASSERT_TRUE(bitmap.Smooth(0.5f, 0.5f));
  const ZoRGBAHDR c = bitmap.PixelHDR(1, 1);
  EXPECT_NEAR(c.Red, 1.0f, 1e-6f);
  EXPECT_NEAR(c.Green, 127 / 255.0f, 1e-6f);
  EXPECT_EQ(c.Blue, 0.0f);
}

TEST(SmoothTest, TheCentreCountsAlsoForAnEdgeFactorThatIsNotFinite) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 5);
  for (const float ratio :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    ZoBitmap bitmap(source);
    // An infinite or NaN factor makes every neighbour's weight negative infinity or NaN, and both
    // become 0. The centre must be exempt from this, or the total would be 0 and the division
    // would fail.
    ASSERT_TRUE(bitmap.Smooth(1.0f, ratio));
    EXPECT_TRUE(SamePixels(bitmap, source));
  }
}

TEST(SmoothTest, HugeRatiosAverageWhatTheBitmapHolds) {
  ZoBitmap bitmap = Impulse(3, 1, 1);
  // The radius is about 2e30, far beyond what an int offset can hold, so the work has to be
  // bounded by the bitmap. Each pixel then averages all nine.
  ASSERT_TRUE(bitmap.Smooth(1e30f, 0.0f));
  // Every weight is all but 1 under so large a radius.
  EXPECT_NEAR(bitmap.PixelHDR(0, 0).Red, 1.0f / 9.0f, 1e-6f);
  EXPECT_NEAR(bitmap.PixelHDR(1, 1).Red, 1.0f / 9.0f, 1e-6f);
}

TEST(SmoothTest, SlicesGiveTheResultOfOneThreadInEveryLayout) {
  test::SameWithOneAndSixteenThreadsInEveryLayout(
      11, 37, [](ZoBitmap& bitmap) { return bitmap.Smooth(1.3f, 0.0f); });
  test::SameWithOneAndSixteenThreadsInEveryLayout(
      11, 37, [](ZoBitmap& bitmap) { return bitmap.Smooth(0.8f, 0.7f, 1, 2, 8, 30); });
}

TEST(SmoothTest, ACancelledBitmapStaysAsItWasUntilReset) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 5);
  ZoBitmap bitmap(source);
  bitmap.Cancelled = true;
  EXPECT_TRUE(bitmap.Smooth(1.0f, 0.0f));
  EXPECT_TRUE(SamePixels(bitmap, source));
  // Smooth does not clear the flag. The caller must reset it, or later calls would do nothing as
  // well.
  EXPECT_TRUE(bitmap.Cancelled);
  bitmap.Cancelled = false;
  EXPECT_TRUE(bitmap.Smooth(1.0f, 0.0f));
  EXPECT_FALSE(SamePixels(bitmap, source));
}

// A cancel from another thread, timed from what a whole run takes, must stop the work part-way
// with every row either smoothed or as it was. The timing only steers the attempts: one that
// lands before the first row or after the last is retried earlier or later, and the test
// fails only when no attempt at all stops part-way.
TEST(SmoothTest, CancellingPartWayLeavesEveryRowOldOrNew) {
  constexpr std::int32_t kSize = 256;
  const ZoBitmap source = PatternBitmap(kRgba32, kSize, kSize);
  // This uncancelled run provides the rows that count as new.
  ZoBitmap smoothed(source);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(smoothed.Smooth(6.0f, 0.0f));
  // Half of the measured time aims the first cancel at the middle of the work.
  auto delay = (std::chrono::steady_clock::now() - start) / 2;
  const auto row = [](const ZoBitmap& b, std::int32_t y) { return b.PixelAddress(0, y); };
  const std::size_t rowBytes = kSize * 4;
  bool stoppedPartWay = false;
  for (int attempt = 0; attempt < 16 && !stoppedPartWay; ++attempt) {
    ZoBitmap bitmap(source);
    // The thread refers to this attempt's bitmap and takes the delay by value, so changing the
    // delay below affects only the next attempt.
    std::thread canceller([&bitmap, delay] {
      std::this_thread::sleep_for(delay);
      bitmap.Cancelled = true;
    });
    EXPECT_TRUE(bitmap.Smooth(6.0f, 0.0f));
    // The join must come before the bitmap goes out of scope, and a std::thread destroyed while
    // still joinable ends the program.
    canceller.join();
    std::int32_t newRows = 0, oldRows = 0;
    for (std::int32_t y = 0; y < kSize; ++y) {
      if (std::memcmp(row(bitmap, y), row(smoothed, y), rowBytes) == 0) {
        ++newRows;
      } else if (std::memcmp(row(bitmap, y), row(source, y), rowBytes) == 0) {
        ++oldRows;
      } else {
        ADD_FAILURE() << "row " << y << " is neither old nor new";
      }
    }
    stoppedPartWay = newRows > 0 && oldRows > 0;
    // No new row means the cancel came too early, so the delay grows by half; no old row means it
    // came too late, so the delay is halved. From 10 ms the next attempt waits 15 ms or 5 ms.
    if (newRows == 0) delay = delay * 3 / 2;
    if (oldRows == 0) delay = delay / 2;
  }
  EXPECT_TRUE(stoppedPartWay) << "no cancel stopped the smoothing part-way";
}

TEST(SmoothTest, RefusalsLeaveTheBitmapAsItWas) {
  test::ExpectAreaAndDxtRefusals(
      [](ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
         std::int32_t height) { return bitmap.Smooth(1.0f, 0.0f, x, y, width, height); });
  ZoBitmap empty;
  EXPECT_FALSE(empty.Smooth(1.0f, 0.0f));
}

}  // namespace
}  // namespace picta
