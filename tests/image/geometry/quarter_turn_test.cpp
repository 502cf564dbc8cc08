/*
 * Checks turns by 90 degrees in both directions. The parameterised test runs for each entry of
 * kLayouts and compares with images built by Moved, whose callback maps a target pixel back to its
 * source pixel. It then combines turns that must cancel out, and the plain tests pin the direction
 * on a small bitmap and the refusals.
 */
#include <gtest/gtest.h>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::Moved;
using test::PatternBitmap;
using test::SamePixels;

class QuarterTurnTest : public ::testing::TestWithParam<Layout> {};

TEST_P(QuarterTurnTest, QuarterTurnsMoveEveryPixel) {
  // The sides differ, so a result that keeps the old width and height cannot pass: 70 x 67 must
  // become 67 x 70.
  const ZoBitmap source = PatternBitmap(GetParam(), 70, 67);
  ZoBitmap clockwise(source);
  ASSERT_TRUE(clockwise.RotateClockwise());
  EXPECT_TRUE(SamePixels(clockwise, Moved(source, 67, 70, [](auto x, auto y, auto& sx, auto& sy) {
                           sx = y;
                           // Target (66, 0) shows source (0, 0), so the top left corner goes to
                           // the top right.
                           sy = 67 - 1 - x;
                         })));
  ZoBitmap anticlockwise(source);
  ASSERT_TRUE(anticlockwise.RotateAntiClockwise());
  EXPECT_TRUE(
      SamePixels(anticlockwise, Moved(source, 67, 70, [](auto x, auto y, auto& sx, auto& sy) {
                   // Target (0, 69) shows source (0, 0), so the top left corner goes to the bottom
                   // left.
                   sx = 70 - 1 - y;
                   sy = x;
                 })));
  // Together with the turn above this makes four, a full circle.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(clockwise.RotateClockwise());
  EXPECT_TRUE(SamePixels(clockwise, source));
  ASSERT_TRUE(anticlockwise.RotateClockwise());
  EXPECT_TRUE(SamePixels(anticlockwise, source));
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuarterTurnTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuarterTurn, QuarterTurnOfThreeByTwoPutsTheTopLeftAtTheTopRight) {
  ZoBitmap bitmap = PatternBitmap(kLayouts[0], 3, 2);
  const ZoBitmap::ZoRGBA topLeft = bitmap.Pixel(0, 0);
  ASSERT_TRUE(bitmap.RotateClockwise());
  EXPECT_EQ(bitmap.Width, 2);
  EXPECT_EQ(bitmap.Height, 3);
  EXPECT_EQ(bitmap.Pixel(1, 0), topLeft);
}

TEST(QuarterTurn, RefusesDxtAndEmptyBitmaps) {
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT5, -1, 8, 8));
  EXPECT_FALSE(dxt.RotateClockwise());
  EXPECT_FALSE(dxt.RotateAntiClockwise());
  ZoBitmap empty;
  EXPECT_FALSE(empty.RotateClockwise());
}

}  // namespace
}  // namespace picta
