// The exact shrink over slices gives, in every layout and for every block size, the box means
// of one plain pass over the source.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <picta/image/bitmap.h>
#include "support/conversion_fixtures.h"
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

// Each target pixel: the block's channel sums times 1 / (pixels x 255) through ToUInt8 for
// byte layouts, the float sums (row by row) times 1 / pixels for HDR.
ZoBitmap PlainShrink(const ZoBitmap& source, std::int32_t width, std::int32_t height) {
  ZoBitmap target(source, 0, 0, width, height);
  const std::int32_t fx = source.Width / width;
  const std::int32_t fy = source.Height / height;
  const bool hdr = source.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint64_t bytes[4] = {0, 0, 0, 0};
      ZoRGBAHDR floats;
      for (std::int32_t by = 0; by < fy; ++by) {
        for (std::int32_t bx = 0; bx < fx; ++bx) {
          if (hdr) {
            const ZoRGBAHDR c = source.PixelHDR(x * fx + bx, y * fy + by);
            floats.Blue += c.Blue;
            floats.Green += c.Green;
            floats.Red += c.Red;
            floats.Alpha += c.Alpha;
          } else {
            const ZoRGBA c = source.Pixel(x * fx + bx, y * fy + by);
            bytes[0] += c.Blue;
            bytes[1] += c.Green;
            bytes[2] += c.Red;
            bytes[3] += c.Alpha;
          }
        }
      }
      if (hdr) {
        const float s = 1.0f / static_cast<float>(fx * fy);
        target.PixelHDR(
            x, y, ZoRGBAHDR(floats.Red * s, floats.Green * s, floats.Blue * s, floats.Alpha * s));
      } else {
        const float s = 1.0f / static_cast<float>(fx * fy * 255);
        const auto mean = [s](std::uint64_t sum) {
          return ZoRGBA::ToUInt8(static_cast<float>(sum) * s);
        };
        target.Pixel(x, y, ZoRGBA(mean(bytes[2]), mean(bytes[1]), mean(bytes[0]), mean(bytes[3])));
      }
    }
  }
  return target;
}

TEST(ExactShrinkSlices, GivesThePlainBoxMeansInEveryLayout) {
  const struct {
    std::int32_t width, height, fx, fy;
  } cases[] = {{2, 2, 2, 2},
               {30, 42, 2, 2},
               {33, 20, 3, 5},
               {9, 17, 1, 17},
               {40, 33, 4, 1},
               // Blocks of 17 x 17 bytes sum past the table of small sums.
               {34, 51, 17, 17}};
  for (const Layout& layout : kLayouts) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << layout.name << " " << c.width << "x" << c.height
                                        << " by " << c.fx << "x" << c.fy);
      const ZoBitmap source = PatternBitmap(layout, c.width, c.height, 5);
      const ZoBitmap expected = PlainShrink(source, c.width / c.fx, c.height / c.fy);
      for (const std::uint32_t threads : {1u, 16u}) {
        const std::uint32_t limit = ZoBitmap::MaxThreads(true);
        ZoBitmap::MaxThreads(threads, true);
        ZoBitmap bitmap(source);
        const bool done = bitmap.Resize(c.width / c.fx, c.height / c.fy, true);
        ZoBitmap::MaxThreads(limit, true);
        ASSERT_TRUE(done);
        EXPECT_TRUE(SamePixels(bitmap, expected)) << threads << " threads";
      }
    }
  }
}

// Halving standard pixels: every block sum from 0 to 4 x 255 in every channel, in a row of odd
// length, over one and many slices.
TEST(ExactShrinkSlices, HalvingStandardPixelsGivesThePlainMeanOfEverySum) {
  constexpr std::int32_t kSums = 4 * 255 + 1;
  constexpr std::int32_t kRows = 5;
  ZoBitmap source;
  ASSERT_TRUE(source.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2 * kSums, 2 * kRows));
  for (std::int32_t y = 0; y < kRows; ++y) {
    for (std::int32_t x = 0; x < kSums; ++x) {
      std::uint8_t block[4][4];  // [corner][channel]
      for (std::int32_t k = 0; k < 4; ++k) {
        std::int32_t left = (x + 97 * k + 311 * y) % kSums;
        for (std::int32_t corner = 0; corner < 4; ++corner) {
          const std::int32_t part = left < 255 ? left : 255;
          block[(corner + k + y) % 4][k] = static_cast<std::uint8_t>(part);
          left -= part;
        }
      }
      for (std::int32_t corner = 0; corner < 4; ++corner) {
        std::memcpy(source.PixelAddress(2 * x + corner % 2, 2 * y + corner / 2), block[corner], 4);
      }
    }
  }
  const ZoBitmap expected = PlainShrink(source, kSums, kRows);
  for (const std::uint32_t threads : {1u, 16u}) {
    const std::uint32_t limit = ZoBitmap::MaxThreads(true);
    ZoBitmap::MaxThreads(threads, true);
    ZoBitmap bitmap(source);
    const bool done = bitmap.Resize(kSums, kRows, true);
    ZoBitmap::MaxThreads(limit, true);
    ASSERT_TRUE(done);
    EXPECT_TRUE(SamePixels(bitmap, expected)) << threads << " threads";
  }
}

}  // namespace
}  // namespace picta::test
