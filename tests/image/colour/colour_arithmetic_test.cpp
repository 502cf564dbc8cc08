/*
 * Checks that Invert and *= work in place and return their own object, and that inversion skips
 * alpha while scaling and component products include it.
 */
#include <gtest/gtest.h>

#include <picta/image/bitmap.h>

namespace {

using picta::ZoBitmap;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

TEST(ColourArithmetic, InvertKeepsAlpha) {
  ZoRGBA c(0, 100, 255, 17);
  EXPECT_EQ(&c.Invert(), &c);
  EXPECT_EQ(c, ZoRGBA(255, 155, 0, 17));
  EXPECT_EQ(c.Invert(), ZoRGBA(0, 100, 255, 17));
}

TEST(ColourArithmetic, ScalingAndComponentProducts) {
  const ZoRGBAHDR c(0.5f, -1.0f, 2.0f, 0.25f);
  EXPECT_EQ(c * 2.0f, ZoRGBAHDR(1.0f, -2.0f, 4.0f, 0.5f));

  ZoRGBAHDR d = c;
  EXPECT_EQ(&(d *= ZoRGBAHDR(4.0f, 3.0f, 0.5f, 2.0f)), &d);
  EXPECT_EQ(d, ZoRGBAHDR(2.0f, -3.0f, 1.0f, 0.5f));
  // The right operand is the object being written, and each component must still be squared: -3
  // becomes 9.
  d *= d;
  EXPECT_EQ(d, ZoRGBAHDR(4.0f, 9.0f, 1.0f, 0.25f));
}

}  // namespace
