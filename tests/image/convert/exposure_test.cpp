#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>

namespace picta::test {
namespace {

float LuminanceOf(const ZoRGBAHDR& c) { return 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue; }

// Pixel x is a grey of luminance lums[x] with alpha 0.25 + x / 16.
ZoBitmap Greys(const std::vector<float>& lums) {
  return MakeHdr(static_cast<std::int32_t>(lums.size()), 1, [&](std::int32_t x, std::int32_t) {
    return ZoRGBAHDR(lums[x], lums[x], lums[x], 0.25f + static_cast<float>(x) / 16.0f);
  });
}

TEST(ScaleToLuminance, ScalesTheColourOrMakesAGrey) {
  ZoRGBAHDR black(0.0f, 0.0f, 0.0f, 0.7f);
  black.ScaleToLuminance(0.5f);
  EXPECT_EQ(black, ZoRGBAHDR(0.5f, 0.5f, 0.5f, 0.7f));
  ZoRGBAHDR colour(0.2f, 0.4f, 0.6f, 1.0f);
  colour.ScaleToLuminance(0.5f);
  EXPECT_NEAR(colour.Red, 0.2f * 1.3774f, 1e-4f);
  EXPECT_NEAR(colour.Blue, 0.6f * 1.3774f, 1e-4f);
  EXPECT_NEAR(LuminanceOf(colour), 0.5f, 1e-6f);
  colour.ScaleToLuminance(-1.0f);
  EXPECT_EQ(colour, ZoRGBAHDR(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(DetermineExposure, MeasuresTheLuminanceSpan) {
  ZoBitmap hdr = Greys({1.0f, 0.25f, 4.0f, 2.0f});
  hdr.DetermineExposure();
  EXPECT_FLOAT_EQ(hdr.ExposurePoint, 2.125f);
  EXPECT_FLOAT_EQ(hdr.ExposureRange, 3.75f);

  ZoBitmap white = MakeRgba(3, 2, [](std::int32_t, std::int32_t) { return ZoRGBA(255, 255, 255, 255); });
  white.DetermineExposure();
  EXPECT_NEAR(white.ExposurePoint, 1.0f, 1e-6f);
  EXPECT_NEAR(white.ExposureRange, 0.0f, 1e-6f);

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

TEST(DetermineExposure, SlicesMergeToTheSameSpan) {
  ZoBitmap hdr = MakeHdr(3, 40, [](std::int32_t x, std::int32_t y) {
    const float l = static_cast<float>(x + 3 * y) * 0.125f;
    return ZoRGBAHDR(l, l, l, 1.0f);
  });
  ZoBitmap::MaxThreads(1, false);
  hdr.DetermineExposure();
  const float point = hdr.ExposurePoint, range = hdr.ExposureRange;
  ZoBitmap::MaxThreads(16, false);
  hdr.ExposurePoint = hdr.ExposureRange = 0.0f;
  hdr.DetermineExposure();
  EXPECT_EQ(hdr.ExposurePoint, point);
  EXPECT_EQ(hdr.ExposureRange, range);
  EXPECT_FLOAT_EQ(range, 119.0f * 0.125f);
}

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

std::vector<ZoRGBAHDR> GreyPixels(const std::vector<float>& lums) {
  const ZoBitmap row = Greys(lums);
  std::vector<ZoRGBAHDR> pixels;
  for (std::int32_t x = 0; x < row.Width; ++x) pixels.push_back(row.PixelHDR(x, 0));
  return pixels;
}

// Every method, on spread, single-valued and dark images: finite colour, alpha as it was,
// and the same result whatever p1 to p3 say.
TEST(Expose, EveryMethodGivesFiniteColourAndKeepsAlpha) {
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
        ASSERT_TRUE(hdr.Expose(method, p0, 0.0f, 0.0f, 0.0f, true,
                               ZoBitmap::PIXEL_FORMAT_UNKNOWN, 128, 2, 1, 0, 3));
        ZoBitmap other(source);
        ASSERT_TRUE(other.Expose(method, p0, 5.0f, -3.0f, 9.0f, true,
                                 ZoBitmap::PIXEL_FORMAT_UNKNOWN, 128, 2, 1, 0, 3));
        EXPECT_EQ(BlockBytes(other), BlockBytes(hdr));
        EXPECT_EQ(hdr.ExposurePoint, 0.5f);
        EXPECT_EQ(hdr.ExposureRange, 1.0f);
        for (std::int32_t x = 0; x < hdr.Width; ++x) {
          const ZoRGBAHDR c = hdr.PixelHDR(x, 0);
          for (const float channel : {c.Red, c.Green, c.Blue}) {
            EXPECT_TRUE(channel >= 0.0f && channel <= 1.0f) << channel;
          }
          EXPECT_EQ(c.Alpha, source.PixelHDR(x, 0).Alpha);
        }
      }
    }
  }
}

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

TEST(Expose, KeepsTheToneMappingWhenTheConversionFails) {
  ZoBitmap hdr = Greys({0.5f, 4.5f});
  EXPECT_FALSE(hdr.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.0f, 0.0f, 0.0f, 0.0f, false,
                          ZoBitmap::PIXEL_FORMAT_RGBA, 12));
  EXPECT_EQ(hdr.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
  EXPECT_NEAR(hdr.PixelHDR(1, 0).Green, 1.0f, 1e-6f);
  EXPECT_EQ(hdr.ExposureRange, 1.0f);
}

TEST(Expose, DefaultBitsMakeHalfFloats) {
  ZoBitmap hdr = Greys({0.5f, 1.5f});
  ASSERT_TRUE(hdr.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.0f, 0.0f, 0.0f, 0.0f, true,
                         ZoBitmap::PIXEL_FORMAT_UNKNOWN));
  EXPECT_EQ(hdr.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
  EXPECT_EQ(hdr.PixelFormatDescriptor.BitsPerPixel, 64);
}

}  // namespace
}  // namespace picta::test
