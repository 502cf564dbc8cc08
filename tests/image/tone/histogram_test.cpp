/*
 * Checks the three histogram operations of the bitmap: Histogram, which sorts pixel levels into
 * bins and returns their shares; FromHistogram, which draws such values as bars; and
 * EqualiseBrightness, which moves luminance towards the cumulative histogram. Small pictures with
 * known levels allow bins to be worked out by hand, and PixelByPixelHistogram serves as the
 * reference for random ones. HistogramOf wraps the calls that must succeed, while refusals are
 * called directly so that the untouched output can be inspected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>
#include <picta/image/float_pixels.h>
#include <picta/image/tone/lookup_table.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

// The weights add up to 1, so a grey of level l has luminance l. Nothing is limited, which keeps
// HDR values comparable.
float LuminanceOf(const ZoRGBAHDR& c) { return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue; }

// One level throughout, so the whole share of 1 must land in a single bin whatever the picture's
// size.
ZoBitmap Grey(std::uint8_t level, std::int32_t width = 4, std::int32_t height = 4) {
  return MakeRgba(width, height, [=](std::int32_t, std::int32_t) { return ZoRGBA(level, level, level, 255); });
}

std::vector<float> HistogramOf(ZoBitmap& bitmap, std::int32_t size, bool accurate,
                               ZoBitmap::ZoColourAttribute attribute, std::int32_t x = -1,
                               std::int32_t y = -1, std::int32_t width = -1,
                               std::int32_t height = -1) {
  // Shares are never negative, so an entry still at -1 was not written.
  std::vector<float> analysis(static_cast<std::size_t>(size), -1.0f);
  EXPECT_TRUE(bitmap.Histogram(analysis.data(), size, accurate, attribute, x, y, width, height));
  return analysis;
}

TEST(Histogram, RefusesOtherAttributesAndEmptyInputs) {
  ZoBitmap bitmap = Grey(128);
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
  std::vector<float> analysis(8, -1.0f);
  for (const auto attribute : {ZoBitmap::ATTRIBUTE_HUE, ZoBitmap::ATTRIBUTE_SATURATION,
                               ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE, ZoBitmap::ATTRIBUTE_ALPHA}) {
    EXPECT_FALSE(bitmap.Histogram(analysis.data(), 8, true, attribute)) << attribute;
  }
  EXPECT_FALSE(dxt.Histogram(analysis.data(), 8, true, ZoBitmap::ATTRIBUTE_LUMINANCE));
  // Column 4 is the first one outside a picture 4 wide, so clipping leaves nothing to count.
  EXPECT_FALSE(bitmap.Histogram(analysis.data(), 8, true, ZoBitmap::ATTRIBUTE_LUMINANCE, 4, 0));
  EXPECT_FALSE(bitmap.Histogram(analysis.data(), 0, true, ZoBitmap::ATTRIBUTE_LUMINANCE));
  EXPECT_FALSE(bitmap.Histogram(analysis.data(), 8, true, ZoBitmap::ATTRIBUTE_LUMINANCE, 0, 0, 0, -1));
  // Each refused call was handed this same array, and none may have written to it, not even zeros.
  for (const float v : analysis) EXPECT_EQ(v, -1.0f);
}

TEST(Histogram, CountsEachSampleInTheBinOfItsLevel) {
  ZoBitmap grey = Grey(128);
  const std::vector<float> mid = HistogramOf(grey, 256, true, ZoBitmap::ATTRIBUTE_LUMINANCE);
  // 128 / 255 x 255.99 is about 128.5, so bin 128. Sixteen samples of 1/16 each add up to 1
  // without rounding, which permits the exact comparison.
  EXPECT_EQ(mid[128], 1.0f);
  EXPECT_EQ(std::accumulate(mid.begin(), mid.end(), 0.0f), 1.0f);
  // White maps to 1, which still falls into the last bin.
  ZoBitmap white = Grey(255);
  for (const auto attribute : {ZoBitmap::ATTRIBUTE_LUMINANCE, ZoBitmap::ATTRIBUTE_BRIGHTNESS}) {
    EXPECT_EQ(HistogramOf(white, 256, true, attribute)[255], 1.0f) << attribute;
    // A single bin takes everything: 1 x 0.99 truncates to 0.
    EXPECT_EQ(HistogramOf(white, 1, false, attribute)[0], 1.0f) << attribute;
  }
  ZoBitmap pattern = PatternBitmap(kLayouts[0], 9, 7);
  const std::vector<float> spread = HistogramOf(pattern, 64, true, ZoBitmap::ATTRIBUTE_BRIGHTNESS);
  // 63 samples have no exact float share, so the sum is only close to 1.
  EXPECT_NEAR(std::accumulate(spread.begin(), spread.end(), 0.0f), 1.0f, 1e-6f);
}

TEST(Histogram, WithoutAccuracySamplesEveryFourthPixelOfEveryFourthRow) {
  // In the 10 x 10 area at (1, 1) the pixels at offsets 0, 4 and 8 are white, the rest black.
  ZoBitmap bitmap = MakeRgba(12, 12, [](std::int32_t x, std::int32_t y) {
    const bool sampled = x >= 1 && y >= 1 && (x - 1) % 4 == 0 && (y - 1) % 4 == 0 && x <= 9 && y <= 9;
    return sampled ? ZoRGBA(255, 255, 255, 255) : ZoRGBA(0, 0, 0, 255);
  });
  // The grid of samples starts at the area's corner, not at the bitmap's. Nine samples are taken,
  // all white, and 1 x 3.99 falls into bin 3; a grid from (0, 0) would meet black pixels.
  EXPECT_EQ(HistogramOf(bitmap, 4, false, ZoBitmap::ATTRIBUTE_LUMINANCE, 1, 1, 10, 10)[3], 1.0f);
  const std::vector<float> all = HistogramOf(bitmap, 4, true, ZoBitmap::ATTRIBUTE_LUMINANCE, 1, 1, 10, 10);
  // With all 100 pixels counted, the same nine white ones make up only 0.09.
  EXPECT_FLOAT_EQ(all[3], 0.09f);
  EXPECT_FLOAT_EQ(all[0], 0.91f);
}

// Each sampled pixel's bin worked out on its own, as the per-pixel definition gives it.
std::vector<float> PixelByPixelHistogram(const ZoBitmap& bitmap, std::int32_t size,
                                         std::int32_t step, std::int32_t x0, std::int32_t y0,
                                         std::int32_t width, std::int32_t height) {
  std::vector<std::int64_t> counts(static_cast<std::size_t>(size), 0);
  std::int64_t samples = 0;
  const float scale = static_cast<float>(size) - 0.01f;
  for (std::int32_t y = y0; y < y0 + height; y += step) {
    for (std::int32_t x = x0; x < x0 + width; x += step) {
      const float u = ByteLuminance(bitmap.Pixel(x, y));
      // Limited before scaling, so the index stays within the table; a NaN would fail the first
      // comparison and become 0.
      const float limited = u > 0.0f ? (u < 1.0f ? u : 1.0f) : 0.0f;
      ++counts[static_cast<std::size_t>(TableIndex(limited * scale, size))];
      ++samples;
    }
  }
  std::vector<float> analysis;
  for (const std::int64_t count : counts) {
    // The reciprocal is multiplied in rather than divided by, because the test asks for
    // bit-for-bit equality.
    analysis.push_back(static_cast<float>(count) * (1.0f / static_cast<float>(samples)));
  }
  return analysis;
}

// Random colours, every grey level and white, in odd sizes and areas, for bin counts on both
// sides of the luminance scale's steps; every sample must land where it lands alone.
TEST(Histogram, LuminanceOfStandardPixelsBinsEachPixelAsAlone) {
  // Areas of -1 stand for the whole picture. The others start off the corner or leave a margin,
  // and the sizes run from one pixel to very narrow and very wide, so that row lengths and
  // remainders vary.
  const struct {
    std::int32_t width, height, x, y, areaWidth, areaHeight;
  } pictures[] = {{37, 23, -1, -1, -1, -1}, {37, 23, 3, 5, 29, 17}, {1, 1, -1, -1, -1, -1},
                  {3, 300, 1, 2, 2, 297}, {700, 3, 5, 0, 689, 3}};
  std::mt19937 random(16);
  for (const auto& p : pictures) {
    ZoBitmap bitmap = MakeRgba(p.width, p.height, [&](std::int32_t x, std::int32_t y) {
      // The conversion wraps at 256, so greys run through the byte range again and again as the
      // picture is crossed.
      const auto level = static_cast<std::uint8_t>(x + y * p.width);
      if ((x + y) % 5 == 0) return ZoRGBA(level, level, level, 255);
      // White with alpha 0 must count like opaque white, since alpha plays no part in luminance.
      if ((x + y) % 7 == 0) return ZoRGBA(255, 255, 255, 0);
      return ZoRGBA(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
    });
    std::int32_t x = p.x, y = p.y, width = p.areaWidth, height = p.areaHeight;
    // Turns the -1 values into real bounds for the reference, which loops over them directly.
    // Histogram below gets the unclipped values, so its own clipping is tested as well.
    ASSERT_TRUE(bitmap.ClipArea(x, y, width, height));
    for (const std::int32_t size : {1, 2, 3, 7, 255, 256, 1000, 16384}) {
      for (const bool accurate : {true, false}) {
        SCOPED_TRACE(::testing::Message() << p.width << " x " << p.height << " area " << x << ","
                                          << y << " " << width << " x " << height << ", "
                                          << size << " bins, accurate " << accurate);
        const std::vector<float> expected =
            PixelByPixelHistogram(bitmap, size, accurate ? 1 : 4, x, y, width, height);
        EXPECT_EQ(HistogramOf(bitmap, size, accurate, ZoBitmap::ATTRIBUTE_LUMINANCE, p.x, p.y,
                              p.areaWidth, p.areaHeight),
                  expected);
      }
    }
  }
}

TEST(Histogram, MapsHdrValuesThroughTheExposure) {
  ZoBitmap hdr = MakeHdr(2, 2, [](std::int32_t, std::int32_t) { return ZoRGBAHDR(0.25f, 0.25f, 0.25f, 1.0f); });
  // 0.25 x 255.99 falls short of bin 64.
  EXPECT_EQ(HistogramOf(hdr, 256, true, ZoBitmap::ATTRIBUTE_LUMINANCE)[63], 1.0f);
  hdr.ExposurePoint = 0.25f;
  hdr.ExposureRange = 0.5f;
  // The level now sits at the exposure point and maps to 0.5: 0.5 x 255.99 = 127.995, so bin 127.
  EXPECT_EQ(HistogramOf(hdr, 256, true, ZoBitmap::ATTRIBUTE_LUMINANCE)[127], 1.0f);
  // A span of zero maps with 1 rather than dividing by it.
  hdr.ExposurePoint = 0.0f;
  hdr.ExposureRange = 0.0f;
  // (0.25 - 0) x 1 + 0.5 = 0.75, and 0.75 x 255.99 is just under 192.
  EXPECT_EQ(HistogramOf(hdr, 256, true, ZoBitmap::ATTRIBUTE_LUMINANCE)[191], 1.0f);
}

TEST(FromHistogram, DrawsOneBarPerValue) {
  ZoBitmap bitmap = Grey(0, 7, 100);
  const float values[] = {1.0f / 128.0f, 0.0f, 0.5f / 128.0f, 1.0f, -0.5f,
                          std::numeric_limits<float>::quiet_NaN()};
  // Rows filled per value. A value of 1/128 already reaches the limit of 99 rows and 1.0 gets no
  // more; half of it gives 50. Zero, negative values and NaN draw nothing.
  const std::int32_t filled[] = {99, 0, 50, 99, 0, 0};
  ASSERT_TRUE(bitmap.FromHistogram(values, 6));
  // The bitmap is resized to one column per value, here from 7 to 6, and keeps its height.
  ASSERT_EQ(bitmap.Width, 6);
  ASSERT_EQ(bitmap.Height, 100);
  for (std::int32_t x = 0; x < 6; ++x) {
    for (std::int32_t y = 0; y < 100; ++y) {
      // Bars stand on the bottom row: 50 filled rows are rows 50 to 99. Only alpha tells bar from
      // background, as the colour is white in both.
      const bool bar = y >= 100 - filled[x];
      EXPECT_EQ(bitmap.Pixel(x, y), ZoRGBA(255, 255, 255, bar ? 255 : 0)) << x << ", " << y;
    }
  }
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
  EXPECT_FALSE(dxt.FromHistogram(values, 6));
  ZoBitmap missing = Grey(0);
  EXPECT_FALSE(missing.FromHistogram(nullptr, 3));
  // The missing array is noticed before the bitmap is resized.
  EXPECT_EQ(missing.Width, 4);
}

TEST(EqualiseBrightness, PullsLuminanceTowardTheEqualisedLevel) {
  // Half the pixels at luminance 0.2 and half at 0.6: the equalised levels are 0.5 and 1.
  ZoBitmap bitmap = MakeHdr(4, 4, [](std::int32_t x, std::int32_t) {
    const float l = x < 2 ? 0.2f : 0.6f;
    return ZoRGBAHDR(l, l, l, 0.5f);
  });
  // Hue is accepted here, and the results below still follow from luminance.
  ASSERT_TRUE(bitmap.EqualiseBrightness(ZoBitmap::ATTRIBUTE_HUE));
  // A quarter of the way from 0.2 to 0.5 gives 0.275; the brighter half moves from 0.6 to 0.7. The
  // first bin is empty, so taking out its share changes neither level.
  EXPECT_NEAR(LuminanceOf(bitmap.PixelHDR(0, 0)), 0.25f * 0.5f + 0.75f * 0.2f, 1e-5f);
  EXPECT_NEAR(LuminanceOf(bitmap.PixelHDR(3, 3)), 0.25f * 1.0f + 0.75f * 0.6f, 1e-5f);
  EXPECT_EQ(bitmap.PixelHDR(3, 3).Alpha, 0.5f);

  // Evenly spread levels barely move; only the area changes, by the whole bitmap's histogram.
  const ZoBitmap ramp = MakeRgba(256, 2, [](std::int32_t x, std::int32_t) {
    const auto l = static_cast<std::uint8_t>(x);
    return ZoRGBA(l, l, l, 255);
  });
  ZoBitmap equalised(ramp);
  ASSERT_TRUE(equalised.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE, 0, 1, -1, -1));
  for (std::int32_t x = 0; x < 256; ++x) {
    // Row 0 lies outside the area and must stay identical, although its pixels are counted in the
    // histogram.
    EXPECT_EQ(equalised.Pixel(x, 0), ramp.Pixel(x, 0));
    EXPECT_NEAR(equalised.Pixel(x, 1).Red, ramp.Pixel(x, 1).Red, 2) << x;
  }
}

TEST(EqualiseBrightness, AnImageDarkerThanTheFirstBinStaysFinite) {
  // Every pixel falls into the first bin, so its share is 1 and rescaling by 1 / (1 - share) would
  // divide by zero.
  ZoBitmap bitmap = MakeHdr(3, 3, [](std::int32_t, std::int32_t) { return ZoRGBAHDR(1e-5f, 1e-5f, 1e-5f, 1.0f); });
  ASSERT_TRUE(bitmap.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE));
  const ZoRGBAHDR c = bitmap.PixelHDR(1, 1);
  EXPECT_TRUE(std::isfinite(c.Red) && std::isfinite(c.Green) && std::isfinite(c.Blue));
  // The table gives 0 for this level, which leaves three quarters of the original luminance.
  EXPECT_NEAR(LuminanceOf(c), 0.75e-5f, 1e-9f);
}

TEST(EqualiseBrightness, TakesOnlyRgbaAndHdr) {
  for (const Layout& layout : kLayouts) {
    ZoBitmap bitmap = PatternBitmap(layout, 4, 4);
    // The outcome depends on the layout's format alone: palettised pictures are refused, the other
    // layouts in the list are accepted.
    EXPECT_EQ(bitmap.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE),
              layout.format != ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED)
        << layout.name;
  }
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 4, 4));
  EXPECT_FALSE(dxt.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE));
  ZoBitmap outside = Grey(9);
  EXPECT_FALSE(outside.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE, 0, 4, 1, 1));
}

}  // namespace
}  // namespace picta::test
