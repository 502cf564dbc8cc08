// Brightness equalisation gives, in every layout it takes, exactly what the plain per-pixel
// road gives, on random pictures and random areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/random_area.h"
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

constexpr std::int32_t kBins = 16384;

// The whole bitmap's luminance histogram made cumulative, without the first bin's share and
// rescaled to end at 1; then every pixel of the area read as floats, its luminance moved a
// quarter of the way to the table's entry nearest to it, and written back.
void EqualiseEveryPixel(ZoBitmap& bitmap, std::int32_t x0, std::int32_t y0, std::int32_t width,
                        std::int32_t height) {
  std::vector<float> table(kBins);
  ASSERT_TRUE(bitmap.Histogram(table.data(), kBins, true, ZoBitmap::ATTRIBUTE_LUMINANCE));
  float sum = 0.0f;
  for (float& entry : table) entry = sum += entry;
  const float first = table[0];
  const float rescale = 1.0f / (1.0f - first);
  for (float& entry : table) entry = (entry - first) * rescale;
  for (std::int32_t y = y0; y < y0 + height; ++y) {
    for (std::int32_t x = x0; x < x0 + width; ++x) {
      ZoRGBAHDR c = bitmap.PixelHDR(x, y);
      const float luminance = 0.299f * c.Red + 0.587f * c.Green + 0.114f * c.Blue;
      const auto index = static_cast<std::size_t>(
          std::round(static_cast<float>(kBins - 1) * std::clamp(luminance, 0.0f, 1.0f)));
      c.ScaleToLuminance(0.25f * table[index] + 0.75f * luminance);
      bitmap.PixelHDR(x, y, c);
    }
  }
}

// Random colours whose channels are often 0, 1, 254 or 255, written over a byte picture, so
// that black pixels (too dark to scale), the darkest ones that scale, and channels that the
// scaling takes past 255 all occur; HDR pictures keep the random floats of PatternBitmap.
void EdgeColours(ZoBitmap& bitmap, std::mt19937& random) {
  if (bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) return;
  const auto channel = [&random] {
    constexpr std::uint8_t kEdges[] = {0, 1, 254, 255};
    const std::uint32_t r = random();
    return r % 3 == 0 ? kEdges[(r >> 2) % 4] : static_cast<std::uint8_t>(r >> 8);
  };
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      const std::uint8_t grey = channel();
      const bool neutral = random() % 8 == 0;
      bitmap.Pixel(x, y,
                   neutral ? ZoRGBA(grey, grey, grey, channel())
                           : ZoRGBA(channel(), channel(), channel(), channel()));
    }
  }
}

TEST(EqualiseBrightnessRoads, GiveWhatEveryPixelGetsOnItsOwnInEveryLayout) {
  ForRandomPictures(23, 6, 300, 40, 20,
                    [](const ZoBitmap& source, const RandomArea& area, std::mt19937& random, int) {
    ZoBitmap picture(source);
    EdgeColours(picture, random);
    ZoBitmap actual(picture);
    const bool done = actual.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE, area.X, area.Y,
                                                area.Width, area.Height);
    std::int32_t x = area.X, y = area.Y, width = area.Width, height = area.Height;
    if (picture.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED ||
        !picture.ClipArea(x, y, width, height)) {
      EXPECT_FALSE(done);
      return;
    }
    ASSERT_TRUE(done);
    ZoBitmap expected(picture);
    EqualiseEveryPixel(expected, x, y, width, height);
    EXPECT_TRUE(SamePixels(actual, expected));
  });
}

// Each pixel of the 32-bit layout on its own, on a large random picture whose first quarter
// of rows is (3, 228, 149): its luminance falls halfway between entries 9747 and 9748 of the
// table, in the bin of 9748, so that rounding the half down reads a table a quarter lower.
TEST(EqualiseBrightnessRoads, EveryStandardPixelOfALargePicture) {
  ZoBitmap source = PatternBitmap(kLayouts[0], 509, 256, 5);
  std::mt19937 random(5);
  EdgeColours(source, random);
  for (std::int32_t y = 0; y < source.Height / 4; ++y) {
    for (std::int32_t x = 0; x < source.Width; ++x) source.Pixel(x, y, ZoRGBA(3, 228, 149, 255));
  }
  ZoBitmap expected(source);
  EqualiseEveryPixel(expected, 0, 0, source.Width, source.Height);
  ZoBitmap actual(source);
  ASSERT_TRUE(actual.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE));
  for (std::int32_t y = 0; y < source.Height; ++y) {
    for (std::int32_t x = 0; x < source.Width; ++x) {
      ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y))
          << "pixel " << x << "," << y << " from " << int{source.Pixel(x, y).Red} << ","
          << int{source.Pixel(x, y).Green} << "," << int{source.Pixel(x, y).Blue};
    }
  }
}

}  // namespace
}  // namespace picta::test
