// Conversions between byte layouts give the bytes of a plain per-pixel move through the
// accessors, for every pair of layouts and any raw pixel bytes, bits outside the masks
// included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <picta/image/bitmap.h>
#include "support/conversion_fixtures.h"
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

constexpr std::uint32_t D = ZoBitmap::kDefaultMask;

// The rows differ in pixel size, channel order, channel width and missing channels: the 0xE0,
// 0x1C, 0x03 row packs 3, 3 and 2 bits, and gb16 has no red mask. The palettised row serves as a
// source only, because the test skips targets that are not RGBA.
const Layout kByteLayouts[] = {
    {"rgba32", ZoBitmap::PIXEL_FORMAT_RGBA, 32},
    {"rgb24", ZoBitmap::PIXEL_FORMAT_RGBA, 24},
    {"argb1555", ZoBitmap::PIXEL_FORMAT_RGBA, 16},
    {"rgb565", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0xF800, 0x07E0, 0x001F, 0},
    {"argb4444", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {"abgr32", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {"bgr24", ZoBitmap::PIXEL_FORMAT_RGBA, 24, 0xFF, 0xFF00, 0xFF0000, 0},
    {"rgb332", ZoBitmap::PIXEL_FORMAT_RGBA, 8, 0xE0, 0x1C, 0x03, 0},
    {"rgbx32", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {"gb16", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0, 0xFF00, 0xFF, 0},
    {"palettised", ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8, D, D, D, D},
};

// Takes the layout from PatternBitmap, then overwrites only the pixel bytes, so a palette keeps
// its entries. The generator is seeded from the argument (3 gives 3 * 31 + 7 = 100), so each run
// sees the same bytes.
ZoBitmap RandomBytes(const Layout& layout, std::int32_t width, std::int32_t height,
                     std::uint32_t seed) {
  ZoBitmap bitmap = PatternBitmap(layout, width, height, seed);
  std::mt19937 random(seed * 31 + 7);
  for (std::int64_t i = 0; i < bitmap.NumPixelBytes(); ++i) {
    bitmap.Pixels[i] = static_cast<std::uint8_t>(random());
  }
  return bitmap;
}

// Narrow rows as well, where pixels near a row's end move byte by byte.
TEST(ByteLayoutMoves, EveryPairGivesThePlainAccessorMove) {
  // A width of 45 leaves a remainder for groups of 2, 4 or 8 pixels.
  const struct {
    std::int32_t width, height;
  } sizes[] = {{45, 38}, {1, 3}, {2, 2}, {3, 5}};
  for (const auto& size : sizes) {
    const std::int32_t kWidth = size.width;
    const std::int32_t kHeight = size.height;
    for (const Layout& from : kByteLayouts) {
      const ZoBitmap source = RandomBytes(from, kWidth, kHeight, 3);
      for (const Layout& to : kByteLayouts) {
        // Both loops must bind references into the same array, since a layout is recognised as
        // itself by its address.
        if (to.format != ZoBitmap::PIXEL_FORMAT_RGBA || &to == &from) continue;
        SCOPED_TRACE(::testing::Message()
                     << from.name << " to " << to.name << ", " << kWidth << " x " << kHeight);
        ZoBitmap expected;
        ASSERT_TRUE(expected.Create(to.format, to.bitsPerPixel, kWidth, kHeight, to.red, to.green,
                                    to.blue, to.alpha));
        for (std::int32_t y = 0; y < kHeight; ++y) {
          // The reference image is built without Convert, one pixel at a time, in a bitmap created
          // with the same masks.
          for (std::int32_t x = 0; x < kWidth; ++x) expected.Pixel(x, y, source.Pixel(x, y));
        }
        // Works on a copy, as the source is used again for the next target.
        ZoBitmap bitmap(source);
        ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, to.format,
                                   static_cast<std::uint32_t>(to.bitsPerPixel), to.red, to.green,
                                   to.blue, to.alpha));
        EXPECT_TRUE(SamePixels(bitmap, expected));
        EXPECT_EQ(bitmap.PixelFormatDescriptor.BitsPerPixel, to.bitsPerPixel);
      }
    }
  }
}

}  // namespace
}  // namespace picta::test
