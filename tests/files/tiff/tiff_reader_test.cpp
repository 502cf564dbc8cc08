#include <gtest/gtest.h>

#include <string>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"

namespace picta {
namespace {

std::u16string WideData(const std::string& name) { return basalt::WideCopy(test::DataPath(name)); }

TEST(LoadTIFF, RgbLzwFileInRedFirstLayout) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadTIFF(WideData("rgb_lzw.tif").c_str(), false));
  EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000));
  EXPECT_TRUE(bitmap.LoadedUsingAlpha);
  ASSERT_EQ(bitmap.Width, 4);
  ASSERT_EQ(bitmap.Height, 2);
  for (int i = 0; i < 8; ++i) {
    const int* p = test::kPattern[i];
    EXPECT_EQ(bitmap.Pixel(i % 4, i / 4), ZoBitmap::ZoRGBA(p[0], p[1], p[2], 255)) << "pixel " << i;
    EXPECT_EQ(bitmap.Pixels[4 * i], p[0]);  // red first in memory
  }
}

TEST(LoadTIFF, UnassociatedAlphaComesBackStraight) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadTIFF(WideData("rgba_unassociated.tif").c_str(), false));
  for (int i = 0; i < 8; ++i) {
    const int* p = test::kPattern[i];
    const ZoBitmap::ZoRGBA got = bitmap.Pixel(i % 4, i / 4);
    EXPECT_EQ(got.Alpha, p[3]) << "pixel " << i;
    if (p[3] == 0) continue;  // no colour survives a zero alpha
    EXPECT_NEAR(got.Red, p[0], 2) << "pixel " << i;
    EXPECT_NEAR(got.Green, p[1], 2) << "pixel " << i;
    EXPECT_NEAR(got.Blue, p[2], 2) << "pixel " << i;
  }
}

TEST(LoadTIFF, DamagedMissingAndForeignFilesFail) {
  for (const char* file : {"truncated.tif", "strip_past_end.tif", "no_such_file.tif", "photo.jpg",
                           "tiff_huge_declared.tif"}) {
    ZoBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadTIFF(WideData(file).c_str(), false)) << file;
    EXPECT_FALSE(bitmap.IsValid()) << file;
  }
  ZoBitmap whole;
  EXPECT_TRUE(whole.LoadTIFF(WideData("gradient_64.tif").c_str(), false));
  EXPECT_EQ(whole.Width, 64);
}

}  // namespace
}  // namespace picta
