/*
 * Checks turning a bitmap upside down and left to right, as a whole or within an area. Expected
 * images come from Moved, whose callback receives a target pixel and sets the source pixel shown
 * there, so the mappings run from result back to source. FlipTest repeats this for each entry of
 * kLayouts, while the plain tests cover duplicate palette colours and refused calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::Moved;
using test::PatternBitmap;
using test::SamePixels;

class FlipTest : public ::testing::TestWithParam<Layout> {};

TEST_P(FlipTest, FlipAndMirrorTurnTheAreaOnly) {
  const ZoBitmap source = PatternBitmap(GetParam(), 9, 7);
  // Area (2, 1, 5, 5): an odd number of rows and columns, so the middle stays.
  const auto inArea = [](std::int32_t x, std::int32_t y) {
    return x >= 2 && x < 7 && y >= 1 && y < 6;
  };
  ZoBitmap flipped(source);
  ASSERT_TRUE(flipped.Flip(2, 1, 5, 5));
  EXPECT_TRUE(SamePixels(flipped, Moved(source, 9, 7, [&](auto x, auto y, auto& sx, auto& sy) {
                           sx = x;
                           // Row 1 shows row 5, since 1 + 5 - 1 - 0 = 5, and row 3 maps to itself.
                           // Pixels outside the area keep their own row.
                           sy = inArea(x, y) ? 1 + 5 - 1 - (y - 1) : y;
                         })));
  ZoBitmap mirrored(source);
  ASSERT_TRUE(mirrored.Mirror(2, 1, 5, 5));
  EXPECT_TRUE(SamePixels(mirrored, Moved(source, 9, 7, [&](auto x, auto y, auto& sx, auto& sy) {
                           sx = inArea(x, y) ? 2 + 5 - 1 - (x - 2) : x;
                           sy = y;
                         })));
  // Each operation is its own inverse, so a second call over the same area must restore the
  // source.
  ASSERT_TRUE(flipped.Flip(2, 1, 5, 5));
  ASSERT_TRUE(mirrored.Mirror(2, 1, 5, 5));
  EXPECT_TRUE(SamePixels(flipped, source));
  EXPECT_TRUE(SamePixels(mirrored, source));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FlipTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Flip, PalettisedPixelsMoveAsColoursToTheLowestEntry) {
  ZoBitmap bitmap = PatternBitmap(kLayouts[6], 3, 3);
  // Entries 4 and 9 now hold one colour, so pixels of index 9 must come back as 4.
  bitmap.Palette[9] = bitmap.Palette[4];
  std::fill(bitmap.Pixels, bitmap.Pixels + 9, 9);
  for (const auto& operation :
       {std::function<bool(ZoBitmap&)>([](ZoBitmap& b) { return b.Flip(); }),
        std::function<bool(ZoBitmap&)>([](ZoBitmap& b) { return b.Mirror(); })}) {
    ZoBitmap turned(bitmap);
    ASSERT_TRUE(operation(turned));
    for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(turned.Pixels[i], 4);
  }
}

TEST(Flip, RefusalsLeaveTheBitmapAsItWas) {
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 8, 8));
  EXPECT_FALSE(dxt.Flip());
  EXPECT_FALSE(dxt.Mirror());
  ZoBitmap empty;
  EXPECT_FALSE(empty.Flip());
  EXPECT_FALSE(empty.Mirror());
  const ZoBitmap source = PatternBitmap(kLayouts[0], 4, 4);
  ZoBitmap bitmap(source);
  // Position 4 is one past the last column or row of a 4 x 4 bitmap, so not even a 1 x 1 area
  // fits.
  EXPECT_FALSE(bitmap.Flip(4, 0, 1, 1));
  EXPECT_FALSE(bitmap.Mirror(0, 4, 1, 1));
  EXPECT_TRUE(SamePixels(bitmap, source));
}

}  // namespace
}  // namespace picta
