/*
 * Checks how NormalMap turns heights, taken from luminance or alpha, into normals stored as
 * colours, and which pixel format the bitmap has afterwards. Uniform gives a flat field in a
 * chosen layout, while Heights gives slopes of one or two pixels whose normals can be worked out
 * by hand. The map replaces the bitmap's own content, so a test that needs both height sources
 * copies the bitmap first.
 */
#include <gtest/gtest.h>

#include <limits>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using ZoRGBA = ZoBitmap::ZoRGBA;

ZoBitmap Uniform(const Layout& layout, const ZoRGBA& colour) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(layout.format, layout.bitsPerPixel, 5, 3, layout.red, layout.green,
                            layout.blue, layout.alpha));
  // A palettised pixel holds only an index, so the colour has to be an entry before the pixels are
  // set.
  if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) bitmap.Palette[7] = colour;
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) bitmap.Pixel(x, y, colour);
  }
  return bitmap;
}

// A bitmap of alpha heights, row by row.
ZoBitmap Heights(std::int32_t width, std::int32_t height,
                 std::initializer_list<std::uint8_t> alphas) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height));
  std::int32_t i = 0;
  for (const std::uint8_t alpha : alphas) {
    // The height goes into all four channels, and the index runs along a row before moving down.
    // The list must not hold more than width * height values.
    bitmap.Pixel(i % width, i / width, ZoRGBA(alpha, alpha, alpha, alpha));
    ++i;
  }
  return bitmap;
}

TEST(NormalMapTest, AFlatFieldPointsStraightUpInRgbaOfAtLeast24Bits) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    ZoBitmap bitmap = Uniform(layout, ZoRGBA(90, 20, 200, 255));
    ASSERT_TRUE(bitmap.NormalMap(1.0f, false));
    // Only RGBA of 24 bits or more keeps its depth; the other layouts end up as 24-bit RGBA.
    const bool kept = layout.format == ZoBitmap::PIXEL_FORMAT_RGBA && layout.bitsPerPixel >= 24;
    EXPECT_EQ(bitmap.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA);
    EXPECT_EQ(bitmap.PixelFormatDescriptor.BitsPerPixel, kept ? layout.bitsPerPixel : 24);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(bitmap.Pixel(x, y), ZoRGBA(128, 128, 255, 255));
    }
  }
}

TEST(NormalMapTest, SlopesTiltTheNormalAndTheLastColumnAndRowWrap) {
  // Heights 1 and 0 side by side: a = 1 at the first pixel, -1 at the second, which compares
  // with the first; v = 1 / sqrt(2).
  ZoBitmap row = Heights(2, 1, {255, 0});
  ASSERT_TRUE(row.NormalMap(1.0f, true));
  // The bytes fit 128 + 127 * n with the fraction dropped. Here n is -0.707 in red, 0 in green and
  // 0.707 in blue: 38.2, 128 and 217.8.
  EXPECT_EQ(row.Pixel(0, 0), ZoRGBA(38, 128, 217, 255));
  EXPECT_EQ(row.Pixel(1, 0), ZoRGBA(217, 128, 217, 255));

  ZoBitmap column = Heights(1, 2, {255, 0});
  ASSERT_TRUE(column.NormalMap(1.0f, true));
  // Green has the opposite sign to red: a height falling downwards raises green, one falling to
  // the right lowers red.
  EXPECT_EQ(column.Pixel(0, 0), ZoRGBA(128, 217, 217, 255));
  EXPECT_EQ(column.Pixel(0, 1), ZoRGBA(128, 38, 217, 255));

  // The multiplier steepens: a = 2, v = 1 / sqrt(5).
  ZoBitmap steep = Heights(2, 1, {255, 0});
  ASSERT_TRUE(steep.NormalMap(2.0f, true));
  // Red is 128 - 127 * 0.894 = 14.4 and blue is 128 + 127 * 0.447 = 184.8.
  EXPECT_EQ(steep.Pixel(0, 0), ZoRGBA(14, 128, 184, 255));
}

TEST(NormalMapTest, HeightsAreLuminanceUnlessAlphaIsAsked) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 1));
  // Luminance drops from white to black while alpha is 0 in both pixels, so only the luminance run
  // sees a slope.
  bitmap.Pixel(0, 0, ZoRGBA(255, 255, 255, 0));
  bitmap.Pixel(1, 0, ZoRGBA(0, 0, 0, 0));
  ZoBitmap byAlpha(bitmap);
  ASSERT_TRUE(bitmap.NormalMap(1.0f, false));
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(38, 128, 217, 255));
  ASSERT_TRUE(byAlpha.NormalMap(1.0f, true));
  EXPECT_EQ(byAlpha.Pixel(0, 0), ZoRGBA(128, 128, 255, 255));
}

TEST(NormalMapTest, ANonFiniteMultiplierGivesDefinedBytes) {
  ZoBitmap bitmap = Heights(2, 1, {255, 0});
  ASSERT_TRUE(bitmap.NormalMap(std::numeric_limits<float>::quiet_NaN(), true));
  // Converting a NaN to an integer is undefined in C++, so the bytes for this case are fixed by
  // the test.
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(0, 0, 0, 255));
}

TEST(NormalMapTest, AnEmptyBitmapIsRefused) {
  ZoBitmap empty;
  EXPECT_FALSE(empty.NormalMap(1.0f, false));
}

}  // namespace
}  // namespace picta
