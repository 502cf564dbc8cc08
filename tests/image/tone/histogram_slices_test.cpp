// The sliced histogram counts what one plain pass over the sampled pixels counts, in every
// layout, on random pictures and random areas, with any thread limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/conversion_fixtures.h"
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

// One pass, pixel by pixel through the accessors.
std::vector<float> PlainHistogram(const ZoBitmap& bitmap, std::int32_t size, bool accurate,
                                  bool luminance, std::int32_t x0, std::int32_t y0,
                                  std::int32_t width, std::int32_t height) {
  ZoBitmap::ZoDEF def;
  // Brightness is measured relative to white, so that a white pixel gives 1 and falls into the
  // last bin.
  const float white = ZoRGBAHDR(1.0f, 1.0f, 1.0f, 1.0f).ToDEF(def).FastBrightness();
  // Just under the size, so that u = 1 truncates to the last bin: with 256 bins it gives 255.99
  // and bin 255, not 256.
  const float scale = static_cast<float>(size) - 0.01f;
  const bool hdr = bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  const std::int32_t step = accurate ? 1 : 4;
  std::vector<std::int64_t> counts(static_cast<std::size_t>(size));
  std::int64_t samples = 0;
  for (std::int32_t y = y0; y < y0 + height; y += step) {
    for (std::int32_t x = x0; x < x0 + width; x += step) {
      ZoRGBAHDR c = bitmap.PixelHDR(x, y);
      // Byte layouts take their colour from the byte accessor instead, and so skip the exposure
      // mapping below.
      if (!hdr) c = ZoRGBAHDR(bitmap.Pixel(x, y));
      float u = luminance ? 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue
                          : c.ToDEF(def).FastBrightness() / white;
      // The exposure point maps to 0.5 and the range spans 1. With the test's 0.75 and 2.5, an HDR
      // value of 2 gives 1.25 x 0.4 + 0.5 = 1.
      if (hdr) u = (u - bitmap.ExposurePoint) * (1.0f / bitmap.ExposureRange) + 0.5f;
      // Written as a negation so that NaN goes to 0 too, which keeps the conversion to an integer
      // defined.
      u = !(u > 0.0f) ? 0.0f : std::min(u, 1.0f);
      const float position = u * scale;
      ++counts[static_cast<std::size_t>(
          !(position >= 1.0f) ? 0 : std::min(static_cast<std::int32_t>(position), size - 1))];
      ++samples;
    }
  }
  std::vector<float> result(counts.size());
  // The area must hold at least one pixel. Multiplying by the reciprocal can round differently
  // from a division, and the results are compared for exact equality.
  const float share = 1.0f / static_cast<float>(samples);
  for (std::size_t i = 0; i < counts.size(); ++i) result[i] = static_cast<float>(counts[i]) * share;
  return result;
}

TEST(HistogramSlices, CountsWhatOnePlainPassCounts) {
  std::mt19937 random(11);
  constexpr std::int32_t kWidth = 41;
  constexpr std::int32_t kHeight = 67;
  for (const Layout& layout : kLayouts) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      ZoBitmap bitmap = PatternBitmap(layout, kWidth, kHeight, seed);
      // An exposure window other than the default, so that HDR values are mapped.
      bitmap.ExposurePoint = 0.75f;
      bitmap.ExposureRange = 2.5f;
      std::int32_t x = 0, y = 0, width = kWidth, height = kHeight;
      // Seeds 1 and 2 take the whole picture, the others a random area. Even seeds count each
      // pixel, odd ones every fourth; the sizes are 256 up to seed 3, then 1004 to 1006.
      if (seed > 2) {
        x = static_cast<std::int32_t>(random() % kWidth);
        y = static_cast<std::int32_t>(random() % kHeight);
        // Between 1 and the columns left after x, so the area is never empty and never leaves the
        // picture.
        width = 1 + static_cast<std::int32_t>(random() % (kWidth - x));
        height = 1 + static_cast<std::int32_t>(random() % (kHeight - y));
      }
      const bool accurate = seed % 2 == 0;
      const std::int32_t size = seed <= 3 ? 256 : 1000 + static_cast<std::int32_t>(seed);
      for (const bool luminance : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << layout.name << " area " << x << "," << y << " " << width << "x" << height
                     << (accurate ? " accurate" : " sampled")
                     << (luminance ? " luminance" : " brightness"));
        const std::vector<float> expected =
            PlainHistogram(bitmap, size, accurate, luminance, x, y, width, height);
        for (const std::uint32_t threads : {1u, 3u, 16u}) {
          // The thread limit outlives this call, so it is saved here and put back before the fatal
          // assertion, which would otherwise return with the changed limit in force.
          const std::uint32_t limit = ZoBitmap::MaxThreads(true);
          ZoBitmap::MaxThreads(threads, true);
          std::vector<float> actual(static_cast<std::size_t>(size), -1.0f);
          const bool done = bitmap.Histogram(
              actual.data(), size, accurate,
              luminance ? ZoBitmap::ATTRIBUTE_LUMINANCE : ZoBitmap::ATTRIBUTE_BRIGHTNESS, x, y,
              width, height);
          ZoBitmap::MaxThreads(limit, true);
          ASSERT_TRUE(done);
          // Exact equality holds only if the slices add up whole counts; summing float shares per
          // slice would make the result depend on the number of threads.
          EXPECT_EQ(actual, expected) << threads << " threads";
        }
      }
    }
  }
}

}  // namespace
}  // namespace picta::test
