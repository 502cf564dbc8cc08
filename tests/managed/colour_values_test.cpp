/*
 * Checks the managed colour values on their own, without a bitmap: how channels are stored and
 * passed to and from the native types, and how luminance, the other measures and equality follow
 * from them.
 */
#include <picta/managed/colour_values.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using picta::Managed::ZoBitmap;

TEST(ManagedColourValues, ChannelsKeepTheLowEightBitsInNativeOrder) {
  // Values wrap instead of clamping: 256 gives 0, -1 gives 255, 300 - 256 = 44 and 1000 - 3 * 256
  // = 232.
  const ZoBitmap::ZoRGBA colour(256, -1, 300, 1000);
  EXPECT_EQ(colour.Red(), 0);
  EXPECT_EQ(colour.Green(), 255);
  EXPECT_EQ(colour.Blue(), 44);
  EXPECT_EQ(colour.Alpha(), 232);

  const picta::ZoBitmap::ZoRGBA native = ZoBitmap::ZoRGBA(1, 2, 3, 4).Native();
  EXPECT_EQ(native, picta::ZoBitmap::ZoRGBA(1, 2, 3, 4));
  EXPECT_TRUE(ZoBitmap::ZoRGBA(native) == ZoBitmap::ZoRGBA(1, 2, 3, 4));
  EXPECT_FALSE(ZoBitmap::ZoRGBA(1, 2, 3, 4) == ZoBitmap::ZoRGBA(1, 2, 3, 5));

  const ZoBitmap::ZoRGBAHDR hdr(picta::ZoBitmap::ZoRGBAHDR(0.25f, 0.5f, 2.0f, 1.0f));
  EXPECT_EQ(hdr.Red(), 0.25f);
  EXPECT_EQ(hdr.Green(), 0.5f);
  EXPECT_EQ(hdr.Blue(), 2.0f);
  EXPECT_EQ(hdr.Alpha(), 1.0f);
}

TEST(ManagedColourValues, LuminanceIsScaledForBytesAndUnscaledForFloats) {
  // Bytes are divided by 255 and alpha plays no part, so transparent white still gives 1. Float
  // channels are used as they are and can exceed 1.
  EXPECT_FLOAT_EQ(ZoBitmap::ZoRGBA(255, 255, 255, 0).Luminance(), 1.0f);
  EXPECT_EQ(ZoBitmap::ZoRGBA(0, 0, 0, 255).Luminance(), 0.0f);
  EXPECT_NEAR(ZoBitmap::ZoRGBA(255, 0, 0, 255).Luminance(), 0.299f, 1e-6f);
  EXPECT_NEAR(ZoBitmap::ZoRGBAHDR(2, 2, 2, 1).Luminance(), 2.0f, 1e-6f);
  EXPECT_NEAR(ZoBitmap::ZoRGBAHDR(0, 0, 1, 0).Luminance(), 0.114f, 1e-6f);
}

TEST(ManagedColourValues, MeasuresComeFromTheNativeDefValue) {
  const ZoBitmap::ZoRGBAHDR colour(0.8f, 0.3f, 0.1f, 1.0f);
  picta::ZoBitmap::ZoDEF def;
  colour.Native().ToDEF(def);
  // Brightness is the length of the (D, E, F) vector, while lightness is D alone.
  EXPECT_FLOAT_EQ(colour.Brightness(), std::sqrt(def.D * def.D + def.E * def.E + def.F * def.F));
  EXPECT_EQ(colour.Lightness(), def.D);
  EXPECT_EQ(colour.Chroma(), def.Chroma());
  EXPECT_EQ(colour.Hue(), def.Hue());
  EXPECT_GT(colour.Chroma(), 0.0f);
}

TEST(ManagedColourValues, ANanChannelIsNeverEqual) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN differs from itself, so equality must compare channels as floats, not as raw bytes.
  EXPECT_FALSE(ZoBitmap::ZoRGBAHDR(nan, 0, 0, 1) == ZoBitmap::ZoRGBAHDR(nan, 0, 0, 1));
  EXPECT_TRUE(ZoBitmap::ZoRGBAHDR(0.5f, 0, 0, 1) == ZoBitmap::ZoRGBAHDR(0.5f, 0, 0, 1));
}

}  // namespace
