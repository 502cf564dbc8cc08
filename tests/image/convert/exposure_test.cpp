/*
 * Checks how a bitmap's brightness is measured and brought into range. Small pictures of known
 * luminance go through DetermineExposure, which fills ExposurePoint and ExposureRange, through
 * NormaliseExposure, which maps the measured span onto 0 to 1, and through Expose, which tone maps
 * HDR pixels by a chosen method and then converts them to a requested format. Results are read
 * back as floats, as bytes or as raw block data, and both exposure fields are checked along with
 * the pixels, since they must describe the picture as it is after the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>

namespace picta::test {
namespace {

// The weights add up to 1, so a grey's luminance equals its channel value up to rounding, which
// lets Greys set luminances directly.
float LuminanceOf(const ZoRGBAHDR& c) { return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue; }

// Pixel x is a grey of luminance lums[x] with alpha 0.25 + x / 16.
ZoBitmap Greys(const std::vector<float>& lums) {
  return MakeHdr(static_cast<std::int32_t>(lums.size()), 1, [&](std::int32_t x, std::int32_t) {
    return ZoRGBAHDR(lums[x], lums[x], lums[x], 0.25f + static_cast<float>(x) / 16.0f);
  });
}

TEST(ScaleToLuminance, ScalesTheColourOrMakesAGrey) {
  // Black has luminance 0, so no factor could bring it to the target; it becomes a grey of that
  // luminance instead, with its alpha kept.
  ZoRGBAHDR black(0.0f, 0.0f, 0.0f, 0.7f);
  black.ScaleToLuminance(0.5f);
  EXPECT_EQ(black, ZoRGBAHDR(0.5f, 0.5f, 0.5f, 0.7f));
  // All three channels share one factor, which keeps the hue: 0.299 * 0.2 + 0.587 * 0.4 + 0.114 *
  // 0.6 = 0.363, and 0.5 / 0.363 = 1.3774.
  ZoRGBAHDR colour(0.2f, 0.4f, 0.6f, 1.0f);
  colour.ScaleToLuminance(0.5f);
  EXPECT_NEAR(colour.Red, 0.2f * 1.3774f, 1e-4f);
  EXPECT_NEAR(colour.Blue, 0.6f * 1.3774f, 1e-4f);
  EXPECT_NEAR(LuminanceOf(colour), 0.5f, 1e-6f);
  // A negative target counts as 0, so no channel goes negative.
  colour.ScaleToLuminance(-1.0f);
  EXPECT_EQ(colour, ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(DetermineExposure, MeasuresTheLuminanceSpan) {
  ZoBitmap hdr = Greys({1.0f, 0.25f, 4.0f, 2.0f});
  hdr.DetermineExposure();
  // The point is the middle of the extremes and the range their distance: (0.25 + 4) / 2 = 2.125
  // and 4 - 0.25 = 3.75. The order of the pixels and the values in between play no part.
  EXPECT_FLOAT_EQ(hdr.ExposurePoint, 2.125f);
  EXPECT_FLOAT_EQ(hdr.ExposureRange, 3.75f);

  ZoBitmap white = MakeRgba(3, 2, [](std::int32_t, std::int32_t) { return ZoRGBA(255, 255, 255, 255); });
  white.DetermineExposure();
  EXPECT_NEAR(white.ExposurePoint, 1.0f, 1e-6f);
  EXPECT_NEAR(white.ExposureRange, 0.0f, 1e-6f);

  // Neither a DXT1 bitmap nor one without a format is measured: the 7 set by hand survives, and
  // the range still has its initial 1.
  for (const auto format : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_UNKNOWN}) {
    ZoBitmap untouched;
    if (format != ZoBitmap::PIXEL_FORMAT_UNKNOWN) {
      ASSERT_TRUE(untouched.Create(format, -1, 4, 4));
    }
    untouched.ExposurePoint = 7.0f;
    untouched.DetermineExposure();
    EXPECT_EQ(untouched.ExposurePoint, 7.0f);
    EXPECT_EQ(untouched.ExposureRange, 1.0f);
  }
}

// The 120 greys climb from 0 to 119 * 0.125 = 14.875, so the minimum is in the first row and the
// maximum in the last. A merge that lost either end of the picture would shorten the range.
TEST(DetermineExposure, SlicesMergeToTheSameSpan) {
  ZoBitmap hdr = MakeHdr(3, 40, [](std::int32_t x, std::int32_t y) {
    const float l = static_cast<float>(x + 3 * y) * 0.125f;
    return ZoRGBAHDR(l, l, l, 1.0f);
  });
  ZoBitmap::MaxThreads(1, false);
  hdr.DetermineExposure();
  const float point = hdr.ExposurePoint, range = hdr.ExposureRange;
  ZoBitmap::MaxThreads(16, false);
  // Clearing both fields makes sure the second call writes them; otherwise the values of the first
  // would pass the comparison.
  hdr.ExposurePoint = hdr.ExposureRange = 0.0f;
  hdr.DetermineExposure();
  EXPECT_EQ(hdr.ExposurePoint, point);
  EXPECT_EQ(hdr.ExposureRange, range);
  EXPECT_FLOAT_EQ(range, 119.0f * 0.125f);
}

// Each luminance l becomes (l - 0.25) / 3.75, so 1.0 lands on 0.75 / 3.75 = 0.2. Afterwards the
// fields describe the new span, 0 to 1, whose middle is 0.5.
TEST(NormaliseExposure, MapsTheSpanOntoZeroToOne) {
  ZoBitmap hdr = Greys({1.0f, 0.25f, 4.0f, 2.0f});
  ASSERT_TRUE(hdr.NormaliseExposure(0.0f));
  EXPECT_NEAR(LuminanceOf(hdr.PixelHDR(1, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(LuminanceOf(hdr.PixelHDR(2, 0)), 1.0f, 1e-6f);
  EXPECT_NEAR(LuminanceOf(hdr.PixelHDR(0, 0)), 0.2f, 1e-6f);
  EXPECT_EQ(hdr.ExposurePoint, 0.5f);
  EXPECT_EQ(hdr.ExposureRange, 1.0f);

  ZoBitmap bytes = MakeRgba(2, 2, [](std::int32_t, std::int32_t) { return ZoRGBA(); });
  EXPECT_FALSE(bytes.NormaliseExposure(0.0f));
}

TEST(NormaliseExposure, NeverDividesByAnEmptySpan) {
  for (const float x : {0.0f, 0.5f, 1.0f, 2.0f, NAN}) {
    SCOPED_TRACE(x);
    // Minimum and maximum coincide here, so dividing by the span would be 0 / 0. Such a picture
    // becomes mid-grey, 0.5, whatever the argument is, NaN included.
    ZoBitmap single = Greys({3.0f, 3.0f, 3.0f});
    ASSERT_TRUE(single.NormaliseExposure(x));
    ZoBitmap spread = Greys({0.0f, 3.0f});
    ASSERT_TRUE(spread.NormaliseExposure(x));
    for (const ZoBitmap* b : {&single, &spread}) {
      for (std::int32_t i = 0; i < b->Width; ++i) {
        EXPECT_TRUE(std::isfinite(b->PixelHDR(i, 0).Red));
        EXPECT_GE(b->PixelHDR(i, 0).Red, 0.0f);
      }
    }
    EXPECT_NEAR(single.PixelHDR(1, 0).Green, 0.5f, 1e-6f);
  }
}

TEST(Expose, RefusesBitmapsThatAreNotHdr) {
  ZoBitmap bytes = MakeRgba(2, 2, [](std::int32_t, std::int32_t) { return ZoRGBA(9, 9, 9, 9); });
  const std::vector<std::uint8_t> before = BlockBytes(bytes);
  EXPECT_FALSE(bytes.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.0f, 0.0f, 0.0f, 0.0f, false,
                            ZoBitmap::PIXEL_FORMAT_RGBA));
  EXPECT_EQ(BlockBytes(bytes), before);
}

// Channels are limited to 0 to 1, scaled and cut off, not rounded. Since 0.5 must give 127 and
// 0.999 must give 255, the scale has to lie between about 255.3 and 256; a plain 255 would turn
// 0.999 into 254. Alpha is converted the same way, and the ExposurePoint of 3 does not shift the
// bytes.
TEST(Expose, ClampTruncatesIntoBytes) {
  ZoBitmap hdr = MakeHdr(2, 1, [](std::int32_t x, std::int32_t) {
    return x == 0 ? ZoRGBAHDR(0.5f, 0.999f, 2.0f, 1.0f) : ZoRGBAHDR(-1.0f, 0.25f, 1.0f, 0.5f);
  });
  hdr.ExposurePoint = 3.0f;
  ASSERT_TRUE(hdr.Expose(ZoBitmap::EXPOSURE_CLAMP, 0.0f, 0.0f, 0.0f, 0.0f, false,
                         ZoBitmap::PIXEL_FORMAT_RGBA));
  EXPECT_EQ(hdr.PixelFormatDescriptor.BitsPerPixel, 32);
  EXPECT_EQ(hdr.Pixel(0, 0), ZoRGBA(127, 255, 255, 255));
  EXPECT_EQ(hdr.Pixel(1, 0), ZoRGBA(0, 63, 255, 127));
}

struct ExposeCase {
  const char* name;
  std::vector<ZoRGBAHDR> pixels;
};

ZoBitmap Row(const std::vector<ZoRGBAHDR>& pixels) {
  return MakeHdr(static_cast<std::int32_t>(pixels.size()), 1,
                 [&](std::int32_t x, std::int32_t) { return pixels[x]; });
}

// Reading the greys back from a bitmap gives them the alphas Greys sets, 0.25, 0.3125 and so on,
// so that mixed-up alphas would show.
std::vector<ZoRGBAHDR> GreyPixels(const std::vector<float>& lums) {
  const ZoBitmap row = Greys(lums);
  std::vector<ZoRGBAHDR> pixels;
  for (std::int32_t x = 0; x < row.Width; ++x) pixels.push_back(row.PixelHDR(x, 0));
  return pixels;
}

// Every method, on spread, single-valued and dark images: finite colour, alpha as it was,
// and the same result whatever p1 to p3 say.
TEST(Expose, EveryMethodGivesFiniteColourAndKeepsAlpha) {
  // Three of these pictures hold a divisor that can be 0: the span of a single luminance, the
  // averages of a black picture, and the green and blue averages of the red one.
  const ExposeCase images[] = {
      {"spread", GreyPixels({0.0f, 0.25f, 1.0f, 4.0f, 16.0f})},
      {"single luminance", GreyPixels({2.0f, 2.0f, 2.0f})},
      {"black", GreyPixels({0.0f, 0.0f})},
      // No green or blue anywhere: their averages are 0.
      {"red and black", {{3.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.5f}}},
  };
  const ZoBitmap::ZoExposureMethod methods[] = {
      ZoBitmap::EXPOSURE_CLAMP, ZoBitmap::EXPOSURE_NORMALISE,
      ZoBitmap::EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY, ZoBitmap::EXPOSURE_NON_LINEAR_MASK};
  for (const ExposeCase& image : images) {
    for (const auto method : methods) {
      for (const float p0 : {-1.0f, 0.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << image.name << ", method " << method << ", p0 " << p0);
        const ZoBitmap source = Row(image.pixels);
        ZoBitmap hdr(source);
        // The true limits the channels to at most 1, and 128 bits per pixel keep full floats, so
        // that alpha can be compared exactly.
        ASSERT_TRUE(hdr.Expose(method, p0, 0.0f, 0.0f, 0.0f, true,
                               ZoBitmap::PIXEL_FORMAT_UNKNOWN, 128, 2, 1, 0, 3));
        ZoBitmap other(source);
        ASSERT_TRUE(other.Expose(method, p0, 5.0f, -3.0f, 9.0f, true,
                                 ZoBitmap::PIXEL_FORMAT_UNKNOWN, 128, 2, 1, 0, 3));
        EXPECT_EQ(BlockBytes(other), BlockBytes(hdr));
        // The fields are reset to the span 0 to 1 after every method, EXPOSURE_CLAMP included.
        EXPECT_EQ(hdr.ExposurePoint, 0.5f);
        EXPECT_EQ(hdr.ExposureRange, 1.0f);
        for (std::int32_t x = 0; x < hdr.Width; ++x) {
          const ZoRGBAHDR c = hdr.PixelHDR(x, 0);
          for (const float channel : {c.Red, c.Green, c.Blue}) {
            // Both comparisons are false for NaN, so this one condition also catches values that
            // are not finite.
            EXPECT_TRUE(channel >= 0.0f && channel <= 1.0f) << channel;
          }
          EXPECT_EQ(c.Alpha, source.PixelHDR(x, 0).Alpha);
        }
      }
    }
  }
}

// EXPOSURE_CLAMP is left out because it would turn both 2.0 and 8.0 into 255, and the comparison
// is strict. Bytes are compared, so neighbouring greys must also end at least one step apart.
TEST(Expose, BrighterInputStaysBrighter) {
  for (const auto method : {ZoBitmap::EXPOSURE_NORMALISE,
                            ZoBitmap::EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY,
                            ZoBitmap::EXPOSURE_NON_LINEAR_MASK}) {
    SCOPED_TRACE(method);
    ZoBitmap hdr = Greys({0.1f, 0.5f, 2.0f, 8.0f});
    ASSERT_TRUE(hdr.Expose(method, 0.0f, 0.0f, 0.0f, 0.0f, false, ZoBitmap::PIXEL_FORMAT_RGBA));
    for (std::int32_t x = 1; x < hdr.Width; ++x) {
      EXPECT_LT(hdr.Pixel(x - 1, 0).Green, hdr.Pixel(x, 0).Green);
    }
  }
}

// Red, green and blue of a 3 x 2 colour image; its alphas are 1, 0.5, 0.25, 1, 0.75, 0. The
// darkest pixel is black, so that its normalised luminance is exactly 0 and stays out of the
// photoreceptor's log average: one that rounding left just above 0 would swing the contrast.
const ZoRGBAHDR kToneSource[6] = {{0.2f, 0.5f, 1.0f, 1.0f},  {2.0f, 1.0f, 0.3f, 0.5f},
                                  {0.0f, 0.0f, 0.0f, 0.25f}, {4.0f, 3.0f, 2.5f, 1.0f},
                                  {0.7f, 0.2f, 0.9f, 0.75f},  {1.2f, 1.5f, 0.6f, 0.0f}};

// The photoreceptor and non-linear-mask results for that image, worked out in double
// precision from the models' formulas (statistics, contrast, adaptation, the final
// normalisation), independently of this code.
TEST(Expose, ToneMappingMethodsGiveTheModelsResults) {
  // Each rgb row is one pixel in the row-major order of kToneSource, as red, green and blue.
  // Several expected channels exceed 1, up to 1.811696, so these results hold only while Expose is
  // told not to limit them.
  const struct {
    ZoBitmap::ZoExposureMethod method;
    float p0;
    float rgb[6][3];
  } cases[] = {
      {ZoBitmap::EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY, -0.5f,
       {{0.06593471, 0.1871723, 0.3938203},
        {0.6005226, 0.3631252, 0.1237788},
        {0, 0, 0},
        {1.092724, 0.972758, 0.8970744},
        {0.2246586, 0.07628306, 0.3567575},
        {0.3751905, 0.528838, 0.2426006}}},
      {ZoBitmap::EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY, 0.0f,
       {{0.1416828, 0.3500976, 0.6033873},
        {0.7791234, 0.5717183, 0.2483455},
        {0, 0, 0},
        {1.03876, 0.9891613, 0.9541512},
        {0.4040302, 0.1618635, 0.5649284},
        {0.5843728, 0.7246192, 0.4284005}}},
      {ZoBitmap::EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY, 0.5f,
       {{0.1704848, 0.4306831, 0.7051077},
        {0.7999295, 0.6537726, 0.3325461},
        {0, 0, 0},
        {1.006347, 0.9986238, 0.990438},
        {0.4540258, 0.2128194, 0.669396},
        {0.6281407, 0.7902134, 0.5341343}}},
      {ZoBitmap::EXPOSURE_NON_LINEAR_MASK, -0.5f,
       {{0.1134152, 0.2320722, 0.3988862},
        {0.6419278, 0.3398105, 0.1125644},
        {0, 0, 0},
        {1.345993, 0.8960921, 0.6924262},
        {0.3048016, 0.1154305, 0.3703506},
        {0.3947605, 0.4863679, 0.2064465}}},
      {ZoBitmap::EXPOSURE_NON_LINEAR_MASK, 0.0f,
       {{0.1825228, 0.3193712, 0.4876431},
        {0.6657847, 0.3713856, 0.1347377},
        {0, 0, 0},
        {1.522278, 0.8562814, 0.5946398},
        {0.398173, 0.1875957, 0.4630632},
        {0.4192637, 0.50962, 0.2286658}}},
      {ZoBitmap::EXPOSURE_NON_LINEAR_MASK, 0.5f,
       {{0.2647224, 0.4098784, 0.5705345},
        {0.688457, 0.4029366, 0.1589092},
        {0, 0, 0},
        {1.811696, 0.8029811, 0.479454},
        {0.4898052, 0.2733312, 0.5506102},
        {0.4435539, 0.5323705, 0.2516046}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << ", p0 " << c.p0);
    ZoBitmap hdr = MakeHdr(3, 2, [](std::int32_t x, std::int32_t y) { return kToneSource[y * 3 + x]; });
    ASSERT_TRUE(hdr.Expose(c.method, c.p0, 0.0f, 0.0f, 0.0f, false,
                           ZoBitmap::PIXEL_FORMAT_UNKNOWN, 128, 2, 1, 0, 3));
    for (std::int32_t i = 0; i < 6; ++i) {
      const ZoRGBAHDR got = hdr.PixelHDR(i % 3, i / 3);
      const float* want = c.rgb[i];
      // The tolerance grows with the value, from 1e-5 for the black pixel to about 1.9e-4 for
      // 1.811696. The relative part allows for single-precision arithmetic, and the fixed part
      // keeps it above 0 where the expected channel is 0.
      EXPECT_NEAR(got.Red, want[0], 1e-5f + 1e-4f * want[0]) << "pixel " << i;
      EXPECT_NEAR(got.Green, want[1], 1e-5f + 1e-4f * want[1]) << "pixel " << i;
      EXPECT_NEAR(got.Blue, want[2], 1e-5f + 1e-4f * want[2]) << "pixel " << i;
      // The last pixel has alpha 0 but a full expected colour, so alpha must neither weight nor
      // mask the tone mapping.
      EXPECT_EQ(got.Alpha, kToneSource[i].Alpha) << "pixel " << i;
    }
  }
}

// Expose is not all or nothing. RGBA with 12 bits per pixel cannot be made, so the call returns
// false, yet the pixels are already normalised in place: 4.5 has become (4.5 - 0.5) / 4 = 1. A
// caller that needs the old picture after a failure must keep a copy.
TEST(Expose, KeepsTheToneMappingWhenTheConversionFails) {
  ZoBitmap hdr = Greys({0.5f, 4.5f});
  EXPECT_FALSE(hdr.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.0f, 0.0f, 0.0f, 0.0f, false,
                          ZoBitmap::PIXEL_FORMAT_RGBA, 12));
  EXPECT_EQ(hdr.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
  EXPECT_NEAR(hdr.PixelHDR(1, 0).Green, 1.0f, 1e-6f);
  EXPECT_EQ(hdr.ExposureRange, 1.0f);
}

// Without a bit count the result has 64 bits per pixel, four channels of 16 bits, which is why the
// tests above that need full floats pass 128.
TEST(Expose, DefaultBitsMakeHalfFloats) {
  ZoBitmap hdr = Greys({0.5f, 1.5f});
  ASSERT_TRUE(hdr.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.0f, 0.0f, 0.0f, 0.0f, true,
                         ZoBitmap::PIXEL_FORMAT_UNKNOWN));
  EXPECT_EQ(hdr.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
  EXPECT_EQ(hdr.PixelFormatDescriptor.BitsPerPixel, 64);
}

}  // namespace
}  // namespace picta::test
