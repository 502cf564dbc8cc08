#include <ImfRgbaFile.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/peak_memory.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

// Written through the library itself, so that the reader is checked against another writer.
void WriteExr(const std::string& path, const Imath::Box2i& window,
              Imf::RgbaChannels channels = Imf::WRITE_RGBA) {
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  std::vector<Imf::Rgba> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[y * width + x] = Imf::Rgba(x * 0.25f, y * 0.5f, 2.0f, 0.75f);
    }
  }
  Imf::RgbaOutputFile file(path.c_str(), window, window, channels);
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

TEST_F(LoadEXR, EveryThreadBudgetFillsEveryPixelAlike) {
  // Many chunks, and no alpha in the file: the reader's block is not cleared first, so every
  // alpha must come from the library's fill.
  WriteExr(path_, Imath::Box2i({0, 0}, {299, 199}), Imf::WRITE_RGB);
  const std::uint32_t before = ZoBitmap::MaxThreads(true);
  for (const std::uint32_t threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    ZoBitmap::MaxThreads(threads, true);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadEXR(basalt::WideCopy(path_).c_str(), false));
    ASSERT_EQ(bitmap.Width, 300);
    ASSERT_EQ(bitmap.Height, 200);
    for (std::int32_t y = 0; y < 200; ++y) {
      for (std::int32_t x = 0; x < 300; ++x) {
        ASSERT_EQ(bitmap.PixelHDR(x, y), ZoBitmap::ZoRGBAHDR(x * 0.25f, y * 0.5f, 2.0f, 1.0f))
            << x << "," << y;
      }
    }
  }
  ZoBitmap::MaxThreads(before, true);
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

struct ExrFixture {
  const char* name;
  std::int32_t width;
  float tolerance;  // 0 for a lossless method
  bool alpha;
};

// Written by the OpenEXR library (tests/data/tools/exr_fixtures.cpp): pixel (x, y) is
// (x / 8, y / 8, 0.5, 1 - x / 16), or (x / 8, y / 8, 0.5, 1) without alpha.
const ExrFixture kExrFixtures[] = {
    {"zip_8x6.exr", 8, 0, true},          {"piz_8x6.exr", 8, 0, true},
    {"rle_rgb_8x6.exr", 8, 0, false},     {"none_8x6.exr", 8, 0, true},
    {"pxr24_8x6.exr", 8, 0, true},        {"b44a_8x6.exr", 8, 0.02f, true},
    {"dwaa_8x6.exr", 8, 0.02f, true},     {"tiled_10x6.exr", 10, 0, true},
};

TEST(LoadEXRFixtures, EveryMethodAndLayoutGivesThePicture) {
  for (const ExrFixture& f : kExrFixtures) {
    SCOPED_TRACE(f.name);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadEXR(basalt::WideCopy(test::DataPath(std::string("exr/") + f.name)).c_str(),
                               false));
    ASSERT_EQ(bitmap.Width, f.width);
    ASSERT_EQ(bitmap.Height, 6);
    for (std::int32_t y = 0; y < 6; ++y) {
      for (std::int32_t x = 0; x < f.width; ++x) {
        const ZoBitmap::ZoRGBAHDR p = bitmap.PixelHDR(x, y);
        const float alpha = f.alpha ? 1 - x / 16.0f : 1.0f;
        ASSERT_NEAR(p.Red, x / 8.0f, f.tolerance) << x << "," << y;
        ASSERT_NEAR(p.Green, y / 8.0f, f.tolerance) << x << "," << y;
        ASSERT_NEAR(p.Blue, 0.5f, f.tolerance) << x << "," << y;
        ASSERT_NEAR(p.Alpha, alpha, f.tolerance) << x << "," << y;
      }
    }
  }
}

struct ShortFixture {
  const char* name;
  std::int32_t width, height;
  float tolerance;  // 0 for a lossless method
};

// Written by oiiotool (tests/data/README.md): pictures shorter than one chunk of their method
// (32 lines for PIZ, B44A and PXR24, 256 for DWAB, 16 for ZIP) or smaller than their one tile,
// which the library still takes whole, and uncompressed tiles cut at the picture's edges. Each
// is a checker of 8 x 8 squares, which oiiotool reads back as (0.25, 0.5, 1, 1) where
// x / 8 + y / 8 is even and (1, 0.75, 0, 0.5) elsewhere, DWA within 0.0005.
const ShortFixture kShortFixtures[] = {
    {"piz_4000x1.exr", 4000, 1, 0},          {"piz_3800x1.exr", 3800, 1, 0},
    {"piz_6000x4.exr", 6000, 4, 0},          {"piz_8192x4.exr", 8192, 4, 0},
    {"piz_5100x10.exr", 5100, 10, 0},        {"dwaa_4000x1.exr", 4000, 1, 0.001f},
    {"dwab_1000x100.exr", 1000, 100, 0.001f}, {"dwab_1920x200.exr", 1920, 200, 0.001f},
    {"dwab_2048x8.exr", 2048, 8, 0.001f},    {"dwab_float_1024x128.exr", 1024, 128, 0.001f},
    {"zip_6000x4.exr", 6000, 4, 0},          {"rle_4000x1.exr", 4000, 1, 0},
    {"b44a_2048x2.exr", 2048, 2, 0},         {"pxr24_float_3000x3.exr", 3000, 3, 0},
    {"zip_512x512_tile_1024.exr", 512, 512, 0},
    {"piz_100x100_tile_512.exr", 100, 100, 0},
    {"dwab_300x300_tile_1024.exr", 300, 300, 0.001f},
    {"none_37x23_tile_16.exr", 37, 23, 0},
};

TEST(LoadEXRFixtures, CheckersOfAnotherWriterLoadUnderEveryBudget) {
  const std::uint32_t before = ZoBitmap::MaxThreads(true);
  for (const ShortFixture& f : kShortFixtures) {
    for (const std::uint32_t threads : {1u, 8u}) {
      SCOPED_TRACE(testing::Message() << f.name << ", " << threads << " threads");
      ZoBitmap::MaxThreads(threads, true);
      ZoBitmap bitmap;
      ASSERT_TRUE(bitmap.LoadEXR(
          basalt::WideCopy(test::DataPath(std::string("exr/") + f.name)).c_str(), false));
      ASSERT_EQ(bitmap.Width, f.width);
      ASSERT_EQ(bitmap.Height, f.height);
      for (std::int32_t y = 0; y < f.height; ++y) {
        for (std::int32_t x = 0; x < f.width; ++x) {
          const bool first = (x / 8 + y / 8) % 2 == 0;
          const ZoBitmap::ZoRGBAHDR expected = first ? ZoBitmap::ZoRGBAHDR(0.25f, 0.5f, 1, 1)
                                                     : ZoBitmap::ZoRGBAHDR(1, 0.75f, 0, 0.5f);
          const ZoBitmap::ZoRGBAHDR p = bitmap.PixelHDR(x, y);
          ASSERT_NEAR(p.Red, expected.Red, f.tolerance) << x << "," << y;
          ASSERT_NEAR(p.Green, expected.Green, f.tolerance) << x << "," << y;
          ASSERT_NEAR(p.Blue, expected.Blue, f.tolerance) << x << "," << y;
          ASSERT_NEAR(p.Alpha, expected.Alpha, f.tolerance) << x << "," << y;
        }
      }
    }
  }
  ZoBitmap::MaxThreads(before, true);
}

TEST(LoadEXRFixtures, LuminanceAndChromaComeBackAsColour) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadEXR(
      basalt::WideCopy(test::DataPath("exr/luminance_chroma_8x6.exr")).c_str(), false));
  ASSERT_EQ(bitmap.Width, 8);
  ASSERT_EQ(bitmap.Height, 6);
  // Chroma is stored at half resolution in both directions: the colour is near, not exact.
  const ZoBitmap::ZoRGBAHDR p = bitmap.PixelHDR(4, 2);
  EXPECT_NEAR(p.Red, 0.5f, 0.1f);
  EXPECT_NEAR(p.Green, 0.25f, 0.1f);
  EXPECT_NEAR(p.Blue, 0.5f, 0.1f);
  EXPECT_EQ(p.Alpha, 1.0f);
}

TEST(LoadEXRFixtures, FirstOfTwoPartsWithRichHeadersLoads) {
  // The headers hold a preview, a string, a string vector and an owner; green and red only.
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadEXR(basalt::WideCopy(test::DataPath("exr/two_parts_8x6.exr")).c_str(),
                             false));
  ASSERT_EQ(bitmap.Width, 8);
  ASSERT_EQ(bitmap.Height, 6);
  EXPECT_EQ(bitmap.PixelHDR(7, 5), ZoBitmap::ZoRGBAHDR(0.5f, 0.5f, 0.0f, 1.0f));
}

// Hostile files: a few kilobytes that declare 8000 x 8000 or 23170 x 23170 pixels, a chunk
// table cut short, a chunk past the end, uncompressed lines of one byte (also in a picture
// small enough to need no ratio, which the library would fill from whatever its buffer held),
// tiles larger than the picture, and (found by fuzzing) an attribute of no type declaring
// 1.8 GB, tiles whose buffers would take 467 MB, and a float declared as 8 bytes, after which
// the library reads the header out of step into a 1.6 GB attribute, and a second data window in
// one header that would give the library 1 GB line buffers. None may take memory in proportion
// to what it declares, even for a moment.
TEST(LoadEXRFixtures, FilesThatCannotHoldTheirPixelsFailWithoutTakingMemory) {
  for (const char* name : {"huge_window_zip.exr", "huge_window_piz.exr", "chunk_table_cut.exr",
                           "chunk_past_end.exr", "short_lines_none.exr",
                           "short_lines_none_2000.exr", "huge_tiles.exr",
                           "untyped_attribute_huge.exr", "tile_larger_than_file.exr",
                           "float_declared_as_eight_bytes.exr", "repeated_data_window.exr"}) {
    // A good file first, so that what the library sets up once exists before the peak is
    // taken.
    ZoBitmap good;
    ASSERT_TRUE(good.LoadEXR(basalt::WideCopy(test::DataPath("exr/zip_8x6.exr")).c_str(), false));
    SCOPED_TRACE(name);
    const std::uint64_t peak = test::PeakVirtualBytes();
    ZoBitmap bitmap;
    EXPECT_FALSE(
        bitmap.LoadEXR(basalt::WideCopy(test::DataPath(std::string("exr/") + name)).c_str(), false));
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_LT(test::PeakVirtualBytes(), peak + test::kSmallFileMemory);
  }
}

TEST_F(LoadEXR, NamedPipeIsRefusedWithoutWaiting) {
  const std::string pipe = folder_.Path("pipe.exr");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::u16string wide = basalt::WideCopy(pipe);
  for (const bool throughLoad : {false, true}) {
    SCOPED_TRACE(throughLoad ? "Load" : "LoadEXR");
    std::future<bool> loaded = std::async(std::launch::async, [&wide, throughLoad] {
      ZoBitmap bitmap;
      return throughLoad ? bitmap.Load(wide.c_str(), false) : bitmap.LoadEXR(wide.c_str(), false);
    });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Blocked opening the pipe: a writer lets the open return, so that the test can end.
      const int writer = open(pipe.c_str(), O_WRONLY);
      if (writer >= 0) close(writer);
      ADD_FAILURE() << "the reader waited for a writer";
    }
    EXPECT_FALSE(loaded.get());
  }
}

}  // namespace
}  // namespace picta
