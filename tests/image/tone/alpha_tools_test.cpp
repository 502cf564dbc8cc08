/*
 * Checks the two operations that derive alpha from colour in place: one clears it where a pixel
 * matches a key, the other sets it to the pixel's luminance. Both take an optional area, and their
 * return value tells a refusal from work done.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

TEST(MaskToAlpha, ClearsAlphaWhereTheStoredColourIsTheKey) {
  ZoBitmap wide = MakeRgba(3, 1, [](std::int32_t x, std::int32_t) {
    return x == 0 ? ZoRGBA(250, 250, 250, 9) : x == 1 ? ZoRGBA(251, 250, 250, 0) : ZoRGBA(1, 2, 3, 4);
  });
  // The key's own alpha of 255 plays no part: pixel 0 matches with alpha 9. Pixels that do not
  // match are raised to full alpha, whatever they held.
  ASSERT_TRUE(wide.MaskToAlpha(ZoRGBA(250, 250, 250, 255)));
  EXPECT_EQ(wide.Pixel(0, 0), ZoRGBA(250, 250, 250, 0));
  EXPECT_EQ(wide.Pixel(1, 0), ZoRGBA(251, 250, 250, 255));
  EXPECT_EQ(wide.Pixel(2, 0), ZoRGBA(1, 2, 3, 255));

  // Five bits a channel: 251 and 249 store as the key's 248; 240 does not.
  ZoBitmap narrow;
  ASSERT_TRUE(narrow.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 16, 3, 1));
  narrow.Pixel(0, 0, ZoRGBA(251, 249, 250, 255));
  // Starts with alpha 0 so that the 128 expected below, which is how a set single alpha bit reads,
  // can only come from the call.
  narrow.Pixel(1, 0, ZoRGBA(240, 250, 250, 0));
  narrow.Pixel(2, 0, ZoRGBA(250, 250, 250, 255));
  ASSERT_TRUE(narrow.MaskToAlpha(ZoRGBA(250, 250, 250, 255), 0, 0, 2, 1));
  EXPECT_EQ(narrow.Pixel(0, 0).Alpha, 0);
  EXPECT_EQ(narrow.Pixel(1, 0).Alpha, 128);
  EXPECT_EQ(narrow.Pixel(2, 0).Alpha, 128) << "outside the area";
}

TEST(LuminanceToAlpha, SetsAlphaToTheLuminanceByte) {
  ZoBitmap bitmap = MakeRgba(3, 2, [](std::int32_t x, std::int32_t) {
    return x == 0 ? ZoRGBA(255, 255, 255, 0) : x == 1 ? ZoRGBA(255, 0, 0, 0) : ZoRGBA(0, 0, 0, 200);
  });
  // Width -1 reaches the right edge; height 1 leaves out row 1, which has to keep its alpha of 0.
  ASSERT_TRUE(bitmap.LuminanceToAlpha(0, 0, -1, 1));
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(255, 255, 255, 255));
  EXPECT_EQ(bitmap.Pixel(1, 0), ZoRGBA(255, 0, 0, 76));
  EXPECT_EQ(bitmap.Pixel(2, 0), ZoRGBA(0, 0, 0, 0));
  EXPECT_EQ(bitmap.Pixel(1, 1), ZoRGBA(255, 0, 0, 0));
}

TEST(AlphaTools, TakeOnlyRgba) {
  for (const Layout& layout : kLayouts) {
    const ZoBitmap source = PatternBitmap(layout, 4, 4);
    const bool rgba = layout.format == ZoBitmap::PIXEL_FORMAT_RGBA;
    ZoBitmap masked(source), measured(source);
    EXPECT_EQ(masked.MaskToAlpha(ZoRGBA(0, 0, 0, 0)), rgba) << layout.name;
    EXPECT_EQ(measured.LuminanceToAlpha(), rgba) << layout.name;
    if (!rgba) {
      EXPECT_TRUE(SamePixels(masked, source));
      EXPECT_TRUE(SamePixels(measured, source));
    }
  }
  ZoBitmap rgb;
  ASSERT_TRUE(rgb.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 2, 2));
  const ZoBitmap before(rgb);
  EXPECT_TRUE(rgb.LuminanceToAlpha());
  EXPECT_TRUE(SamePixels(rgb, before)) << "no alpha bits to hold it";
  // x = 2 is already outside a bitmap 2 pixels wide, so a fitting format alone is not enough.
  EXPECT_FALSE(rgb.MaskToAlpha(ZoRGBA(), 2, 0, 1, 1));
}

}  // namespace
}  // namespace picta::test
