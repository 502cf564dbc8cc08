#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::PatternBitmap;
using test::SamePixels;
using test::SameWithOneAndSixteenThreads;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

bool Reduce(ZoBitmap& bitmap, std::int32_t passes, std::int32_t x = -1, std::int32_t y = -1,
            std::int32_t width = -1, std::int32_t height = -1) {
  return bitmap.ReduceNoiseIntelligently(0.6f, 1.1f, 0.3f, 40.0f, 0.3f, passes, x, y, width,
                                         height);
}

// Grey 128 with noise of +-30 in each channel and random alpha.
ZoBitmap NoisyGrey(ZoBitmap::ZoPixelFormat format, std::int32_t bits) {
  ZoBitmap bitmap;
  EXPECT_TRUE(format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR
                  ? bitmap.Create(format, bits, 20, 14, 2, 1, 0, 3)
                  : bitmap.Create(format, bits, 20, 14));
  std::mt19937 random(3);
  const auto noisy = [&random] { return static_cast<std::uint8_t>(98 + random() % 61); };
  for (std::int32_t y = 0; y < 14; ++y) {
    for (std::int32_t x = 0; x < 20; ++x) {
      bitmap.Pixel(x, y, ZoRGBA(noisy(), noisy(), noisy(), static_cast<std::uint8_t>(random())));
    }
  }
  return bitmap;
}

// The spread of the red channel about its mean.
double RedVariance(const ZoBitmap& bitmap) {
  double sum = 0.0;
  double squares = 0.0;
  const double count = static_cast<double>(bitmap.Width) * bitmap.Height;
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      const double v = bitmap.Pixel(x, y).Red;
      sum += v;
      squares += v * v;
    }
  }
  return squares / count - (sum / count) * (sum / count);
}

TEST(AnisotropicNoiseTest, NoPassesStillRewriteTheAreaInEightBitsWithOpaqueAlpha) {
  for (const auto& layout : {kLayouts[0], kLayouts[1]}) {
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 7, 6);
    ZoBitmap bitmap(source);
    ASSERT_TRUE(Reduce(bitmap, 0, 1, 2, 4, 3));
    for (std::int32_t y = 0; y < 6; ++y) {
      for (std::int32_t x = 0; x < 7; ++x) {
        const bool inside = x >= 1 && x < 5 && y >= 2 && y < 5;
        if (!inside) {
          EXPECT_EQ(bitmap.PixelHDR(x, y), source.PixelHDR(x, y));
          continue;
        }
        const ZoRGBA c = source.Pixel(x, y);
        EXPECT_EQ(bitmap.PixelHDR(x, y), ZoRGBAHDR(ZoRGBA(c.Red, c.Green, c.Blue, 255)))
            << x << ", " << y;
      }
    }
  }
}

TEST(AnisotropicNoiseTest, APassLowersTheNoiseAndLeavesAFlatAreaFlat) {
  ZoBitmap bitmap = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32);
  const double before = RedVariance(bitmap);
  ASSERT_TRUE(Reduce(bitmap, 1));
  EXPECT_LT(RedVariance(bitmap), before / 2);

  ZoBitmap flat;
  ASSERT_TRUE(flat.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 9, 9));
  for (std::int32_t y = 0; y < 9; ++y) {
    for (std::int32_t x = 0; x < 9; ++x) flat.Pixel(x, y, ZoRGBA(10, 200, 77, 255));
  }
  const ZoBitmap flatSource(flat);
  ASSERT_TRUE(Reduce(flat, 2));
  EXPECT_TRUE(SamePixels(flat, flatSource));
}

TEST(AnisotropicNoiseTest, ResultsDependNeitherOnTheThreadLimitNorOnTheSampleType) {
  const ZoBitmap bytes = SameWithOneAndSixteenThreads(NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32),
                                                      [](ZoBitmap& b) { return Reduce(b, 1); });
  ZoBitmap floats = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128);
  ASSERT_TRUE(Reduce(floats, 1));
  for (std::int32_t y = 0; y < 14; ++y) {
    for (std::int32_t x = 0; x < 20; ++x) EXPECT_EQ(floats.Pixel(x, y), bytes.Pixel(x, y));
  }
}

TEST(AnisotropicNoiseTest, ACancelledBitmapStartsNoPass) {
  ZoBitmap unsmoothed = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32);
  ASSERT_TRUE(Reduce(unsmoothed, 0));
  ZoBitmap bitmap = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32);
  bitmap.Cancelled = true;
  EXPECT_TRUE(Reduce(bitmap, 5));
  EXPECT_TRUE(SamePixels(bitmap, unsmoothed));
}

TEST(AnisotropicNoiseTest, CancellingFromAnotherThreadEndsTheCall) {
  ZoBitmap bitmap = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32);
  std::thread canceller([&bitmap] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    bitmap.Cancelled = true;
  });
  // Without the cancel this would run for hours.
  EXPECT_TRUE(Reduce(bitmap, 1000000));
  canceller.join();
  EXPECT_EQ(bitmap.Pixel(0, 0).Alpha, 255);
}

TEST(AnisotropicNoiseTest, RefusalsLeaveTheBitmapAsItWas) {
  test::ExpectAreaAndDxtRefusals(
      [](ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
         std::int32_t height) { return Reduce(bitmap, 1, x, y, width, height); });
  const ZoBitmap source = PatternBitmap(kLayouts[0], 6, 4);
  ZoBitmap bitmap(source);
  EXPECT_TRUE(Reduce(bitmap, 1, 2, 1, 0, 3));
  EXPECT_TRUE(SamePixels(bitmap, source));
}

}  // namespace
}  // namespace picta
