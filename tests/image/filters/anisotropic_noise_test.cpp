/*
 * Checks ReduceNoiseIntelligently: what it writes inside and outside the area, that it smooths,
 * that neither processor count nor sample type changes the result, and what cancelling, bad areas
 * and DXT bitmaps do. The tests call it through Reduce, which fixes the smoothing parameters and
 * leaves passes and area to vary. OneProcessor narrows the caller's processor set for a scope and
 * must be alive while the call under test starts its threads, since threads inherit the set on
 * creation.
 */
#include <sched.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <picta/image/bitmap.h>
#include <picta/platform/os/processors.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::PatternBitmap;
using test::SamePixels;
using test::SameWithOneAndSixteenThreads;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// With the area left at -1 the whole bitmap is smoothed.
bool Reduce(ZoBitmap& bitmap, std::int32_t passes, std::int32_t x = -1, std::int32_t y = -1,
            std::int32_t width = -1, std::int32_t height = -1) {
  return bitmap.ReduceNoiseIntelligently(0.6f, 1.1f, 0.3f, 40.0f, 0.3f, passes, x, y, width,
                                         height);
}

// Grey 128 with noise of +-30 in each channel and random alpha.
ZoBitmap NoisyGrey(ZoBitmap::ZoPixelFormat format, std::int32_t bits, std::int32_t width = 20,
                   std::int32_t height = 14) {
  ZoBitmap bitmap;
  EXPECT_TRUE(format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR
                  ? bitmap.Create(format, bits, width, height, 2, 1, 0, 3)
                  : bitmap.Create(format, bits, width, height));
  // The fixed seed gives a byte bitmap and a float bitmap of the same size the same colours, which
  // the comparison of sample types relies on.
  std::mt19937 random(3);
  const auto noisy = [&random] { return static_cast<std::uint8_t>(98 + random() % 61); };
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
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
  // Mean of the squares less the square of the mean. For the two values 98 and 158 that is 17284 -
  // 16384 = 900, or 30 squared.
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
        // The area starts at (1, 2) and is 4 x 3 in size, so it covers columns 1 to 4 and rows 2
        // to 4.
        const bool inside = x >= 1 && x < 5 && y >= 2 && y < 5;
        if (!inside) {
          // Compared as floats, so that a change too small to show in bytes is caught as well.
          EXPECT_EQ(bitmap.PixelHDR(x, y), source.PixelHDR(x, y));
          continue;
        }
        const ZoRGBA c = source.Pixel(x, y);
        // The expected value goes through bytes and back to float, since even without a pass the
        // area is rounded to 8 bits.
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
  // Noise spread evenly over 61 values has a variance of (61 * 61 - 1) / 12 = 310, so one pass has
  // to bring it below about 155.
  EXPECT_LT(RedVariance(bitmap), before / 2);

  ZoBitmap flat;
  // 24 bits leave no room for alpha, so the opaque alpha that the call writes cannot make a
  // difference here.
  ASSERT_TRUE(flat.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 9, 9));
  for (std::int32_t y = 0; y < 9; ++y) {
    for (std::int32_t x = 0; x < 9; ++x) flat.Pixel(x, y, ZoRGBA(10, 200, 77, 255));
  }
  const ZoBitmap flatSource(flat);
  ASSERT_TRUE(Reduce(flat, 2));
  EXPECT_TRUE(SamePixels(flat, flatSource));
}

// Confines the calling thread, and the threads it starts, to the first processor it may run
// on; the old set comes back at the end of the scope.
class OneProcessor {
 public:
  // May fail quietly, when the set cannot be read or changed; callers have to ask Confined()
  // before relying on it.
  OneProcessor() {
    if (sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &saved_)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      confined_ = sched_setaffinity(0, sizeof one, &one) == 0;
      return;
    }
  }
  ~OneProcessor() {
    // Puts the set back only if it was changed; otherwise saved_ may never have been filled.
    if (confined_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  // A copy would restore the old set a second time, possibly while the original still needs the
  // narrow one.
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  bool Confined() const { return confined_; }

 private:
  cpu_set_t saved_{};
  bool confined_ = false;
};

// The smoothing threads are as many as the processors the caller may run on (MaxThreads does
// not limit them), so that is what is varied. The bitmap spans three of the engine's tiles,
// so that several threads share the work.
TEST(AnisotropicNoiseTest, ResultsDependNeitherOnTheProcessorCountNorOnTheSampleType) {
  // With a single processor both runs would be the same and the comparison would show nothing.
  if (os::AvailableProcessors() < 2) GTEST_SKIP() << "this process may run on one processor only";
  const ZoBitmap source = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 1030, 12);
  ZoBitmap confined(source);
  {
    const OneProcessor one;
    ASSERT_TRUE(one.Confined());
    // Shows that the count follows the caller's processor set and not the machine's total.
    ASSERT_EQ(os::AvailableProcessors(), 1u);
    ASSERT_TRUE(Reduce(confined, 1));
  }
  // The scope has ended, so the old set must be back before the unconfined runs.
  ASSERT_GE(os::AvailableProcessors(), 2u);
  const ZoBitmap bytes = SameWithOneAndSixteenThreads(source, [](ZoBitmap& b) { return Reduce(b, 1); });
  EXPECT_TRUE(SamePixels(bytes, confined));

  ZoBitmap floats = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 1030, 12);
  ASSERT_TRUE(Reduce(floats, 1));
  for (std::int32_t y = 0; y < floats.Height; ++y) {
    for (std::int32_t x = 0; x < floats.Width; ++x) {
      ASSERT_EQ(floats.Pixel(x, y), bytes.Pixel(x, y)) << x << ", " << y;
    }
  }
}

TEST(AnisotropicNoiseTest, ACancelledBitmapStartsNoPass) {
  ZoBitmap unsmoothed = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32);
  // Zero passes still round the area and make alpha opaque, so a cancelled call is compared with
  // this and not with the untouched noise.
  ASSERT_TRUE(Reduce(unsmoothed, 0));
  ZoBitmap bitmap = NoisyGrey(ZoBitmap::PIXEL_FORMAT_RGBA, 32);
  bitmap.Cancelled = true;
  // Cancelling is not a failure: the call still returns true.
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
  // The thread holds a reference to the bitmap, so it must end before the bitmap is destroyed.
  canceller.join();
  // The source's alpha is random, so 255 here points to the area being written back even after a
  // cancel.
  EXPECT_EQ(bitmap.Pixel(0, 0).Alpha, 255);
}

TEST(AnisotropicNoiseTest, RefusalsLeaveTheBitmapAsItWas) {
  const ZoBitmap source = PatternBitmap(kLayouts[0], 6, 4);
  ZoBitmap bitmap(source);
  // The bitmap is 6 x 4, so column 6 and, in the next call, row 4 are the first ones past the
  // edge.
  EXPECT_FALSE(Reduce(bitmap, 1, 6, 0, 1, 1));
  EXPECT_FALSE(Reduce(bitmap, 1, 0, 4, 1, 1));
  EXPECT_TRUE(SamePixels(bitmap, source));
  // An area of zero width is no refusal: the call succeeds and has nothing to do.
  EXPECT_TRUE(Reduce(bitmap, 1, 2, 1, 0, 3));
  EXPECT_TRUE(SamePixels(bitmap, source));
}

// A DXT bitmap has no pixels to read or write: the call succeeds and the blocks stay.
TEST(AnisotropicNoiseTest, ADxtBitmapEndsUnchanged) {
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 8, 8));
  for (std::int64_t i = 0; i < dxt.NumPixelBytes(); ++i) {
    // 37 is odd, so the 64 bytes of the four blocks all differ and a moved or rewritten byte shows
    // up.
    dxt.Pixels[i] = static_cast<std::uint8_t>(i * 37);
  }
  const ZoBitmap before(dxt);
  EXPECT_TRUE(Reduce(dxt, 1));
  EXPECT_TRUE(Reduce(dxt, 2, 1, 1, 4, 4));
  EXPECT_TRUE(SamePixels(dxt, before));
  EXPECT_EQ(dxt.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_DXT5);
}

}  // namespace
}  // namespace picta
