#include <ImfRgbaFile.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

// Written through the library itself, so that the reader is checked against another writer.
void WriteExr(const std::string& path, const Imath::Box2i& window) {
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  std::vector<Imf::Rgba> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[y * width + x] = Imf::Rgba(x * 0.25f, y * 0.5f, 2.0f, 0.75f);
    }
  }
  Imf::RgbaOutputFile file(path.c_str(), window, window, Imf::WRITE_RGBA);
  file.setFrameBuffer(pixels.data() - window.min.x - window.min.y * width, 1, width);
  file.writePixels(height);
}

class LoadEXR : public ::testing::Test {
 protected:
  // Tests run side by side, also from other builds: each gets a folder of its own.
  picta::test::ScratchFolder folder_;
  std::string path_ = folder_.Path("image.exr");
};

TEST_F(LoadEXR, DataWindowCornerBecomesTheFirstPixel) {
  WriteExr(path_, Imath::Box2i({-10, -10}, {-7, -8}));
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadEXR(basalt::WideCopy(path_).c_str(), false));
  EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 0, 1, 2, 3));
  EXPECT_TRUE(bitmap.LoadedUsingAlpha);
  ASSERT_EQ(bitmap.Width, 4);
  ASSERT_EQ(bitmap.Height, 3);
  EXPECT_EQ(bitmap.PixelHDR(0, 0), ZoBitmap::ZoRGBAHDR(0.0f, 0.0f, 2.0f, 0.75f));
  EXPECT_EQ(bitmap.PixelHDR(3, 2), ZoBitmap::ZoRGBAHDR(0.75f, 1.0f, 2.0f, 0.75f));
}

TEST_F(LoadEXR, DamagedAndMissingFilesFailWithoutPixels) {
  WriteExr(path_, Imath::Box2i({0, 0}, {63, 63}));
  std::vector<std::uint8_t> bytes = test::ReadBytes(path_);
  ASSERT_GT(bytes.size(), 600u);
  bytes.resize(bytes.size() / 2);
  test::WriteBytes(path_, bytes);
  ZoBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadEXR(basalt::WideCopy(path_).c_str(), false));
  EXPECT_FALSE(bitmap.IsValid());
  EXPECT_FALSE(bitmap.LoadEXR(basalt::WideCopy(test::DataPath("photo.jpg")).c_str(), false));
  EXPECT_FALSE(bitmap.LoadEXR(basalt::WideCopy(test::DataPath("no_such.exr")).c_str(), false));
}

}  // namespace
}  // namespace picta
