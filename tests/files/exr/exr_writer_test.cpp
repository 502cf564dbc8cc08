#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/writer_fixtures.h"

namespace picta {
namespace {

using HDR = ZoBitmap::ZoRGBAHDR;

// Values that half floats hold exactly, beyond 0..1 as well.
HDR Sample(std::int32_t x, std::int32_t y) { return HDR(x * 0.25f, -y * 0.5f, 3.0f, 1.0f - x * 0.125f); }

using SaveEXR = test::WriterTest;

TEST_F(SaveEXR, HalfRgbaWithPizFromTheOrigin) {
  ZoBitmap source;
  ASSERT_TRUE(source.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 4, 3));
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) source.PixelHDR(x, y, Sample(x, y));
  }
  ASSERT_TRUE(source.Save(Target("a.exr").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));

  Imf::RgbaInputFile file(Native("a.exr").c_str());
  const Imf::Header& header = file.header();
  EXPECT_EQ(header.compression(), Imf::PIZ_COMPRESSION);
  EXPECT_EQ(header.lineOrder(), Imf::INCREASING_Y);
  EXPECT_EQ(header.pixelAspectRatio(), 1.0f);
  EXPECT_EQ(header.screenWindowWidth(), 1.0f);
  EXPECT_EQ(header.screenWindowCenter(), Imath::V2f(0.0f, 0.0f));
  EXPECT_EQ(file.channels(), Imf::WRITE_RGBA);
  EXPECT_EQ(file.dataWindow(), Imath::Box2i({0, 0}, {3, 2}));
  EXPECT_EQ(file.displayWindow(), Imath::Box2i({0, 0}, {3, 2}));
  std::vector<Imf::Rgba> pixels(12);
  file.setFrameBuffer(pixels.data(), 1, 4);
  file.readPixels(0, 2);
  for (std::int32_t i = 0; i < 12; ++i) {
    const HDR expected = Sample(i % 4, i / 4);
    const Imf::Rgba& p = pixels[i];
    EXPECT_EQ(HDR(p.r, p.g, p.b, p.a), expected) << "pixel " << i;
  }

  ZoBitmap back;
  ASSERT_TRUE(back.Load(Target("a.exr").c_str(), false));
  EXPECT_TRUE(back.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 0, 1, 2, 3));
  for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(back.PixelHDR(i % 4, i / 4), Sample(i % 4, i / 4));
}

TEST_F(SaveEXR, AnOffsetDataWindowIsSavedFromTheOrigin) {
  {
    const Imath::Box2i window({-10, -10}, {-8, -9});
    std::vector<Imf::Rgba> pixels(6);
    for (int i = 0; i < 6; ++i) pixels[i] = Imf::Rgba(i * 0.5f, 1.0f, 0.0f, 1.0f);
    Imf::RgbaOutputFile file(Native("offset.exr").c_str(), window, window, Imf::WRITE_RGBA);
    file.setFrameBuffer(pixels.data() + 10 + 10 * 3, 1, 3);
    file.writePixels(2);
  }
  ZoBitmap loaded;
  ASSERT_TRUE(loaded.Load(Target("offset.exr").c_str(), false));
  ASSERT_TRUE(loaded.SaveEXR(Target("again.exr").c_str()));
  Imf::RgbaInputFile again(Native("again.exr").c_str());
  EXPECT_EQ(again.dataWindow(), Imath::Box2i({0, 0}, {2, 1}));
  std::vector<Imf::Rgba> pixels(6);
  again.setFrameBuffer(pixels.data(), 1, 3);
  again.readPixels(0, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<float>(pixels[i].r), i * 0.5f) << "pixel " << i;
}

TEST_F(SaveEXR, PalettisedBitmapsAreWidenedThroughRgba) {
  ZoBitmap mapped;
  ASSERT_TRUE(mapped.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8, 2, 1));
  mapped.Palette[3] = ZoBitmap::ZoRGBA(255, 0, 51, 255);
  mapped.Pixels[0] = mapped.Pixels[1] = 3;
  ASSERT_TRUE(mapped.SaveEXR(Target("m.exr").c_str()));
  ZoBitmap back;
  ASSERT_TRUE(back.Load(Target("m.exr").c_str(), false));
  EXPECT_EQ(back.Pixel(1, 0), mapped.Palette[3]);
}

}  // namespace
}  // namespace picta
