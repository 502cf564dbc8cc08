/*
 * Checks what saving a bitmap as OpenEXR puts on disk, from three sides: the library's own reader,
 * a reference file written through its RGBA interface, and a load back into a bitmap. Target and
 * Native give the same scratch file in the two string forms that the bitmap class and the library
 * take. Pixel comparisons use values that half floats hold exactly, so equality can be strict;
 * random contents are compared as whole files instead. Tests that vary the thread limit read it
 * first and set it again after their loops, because it lives outside the bitmap.
 */
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/writer_fixtures.h"

namespace picta {
namespace {

using HDR = ZoBitmap::ZoRGBAHDR;

// Values that half floats hold exactly, beyond 0..1 as well.
HDR Sample(std::int32_t x, std::int32_t y) { return HDR(x * 0.25f, -y * 0.5f, 3.0f, 1.0f - x * 0.125f); }

using SaveEXR = test::WriterTest;

TEST_F(SaveEXR, HalfRgbaWithPizFromTheOrigin) {
  ZoBitmap source;
  // The source has full floats, 128 bits a pixel, while the file and the bitmap loaded back have
  // halves, so this also covers the narrowing.
  ASSERT_TRUE(source.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 4, 3));
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) source.PixelHDR(x, y, Sample(x, y));
  }
  // The format is given as unknown, yet the result must be a file that the EXR reader below opens.
  ASSERT_TRUE(source.Save(Target("a.exr").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));

  Imf::RgbaInputFile file(Native("a.exr").c_str());
  const Imf::Header& header = file.header();
  EXPECT_EQ(header.compression(), Imf::PIZ_COMPRESSION);
  EXPECT_EQ(header.lineOrder(), Imf::INCREASING_Y);
  EXPECT_EQ(header.pixelAspectRatio(), 1.0f);
  EXPECT_EQ(header.screenWindowWidth(), 1.0f);
  EXPECT_EQ(header.screenWindowCenter(), Imath::V2f(0.0f, 0.0f));
  EXPECT_EQ(file.channels(), Imf::WRITE_RGBA);
  // Box corners are inclusive: 4 x 3 pixels from the origin end at (3, 2).
  EXPECT_EQ(file.dataWindow(), Imath::Box2i({0, 0}, {3, 2}));
  EXPECT_EQ(file.displayWindow(), Imath::Box2i({0, 0}, {3, 2}));
  std::vector<Imf::Rgba> pixels(12);
  file.setFrameBuffer(pixels.data(), 1, 4);
  // Both line numbers are inclusive, so this reads three lines of four pixels and fills all 12
  // entries.
  file.readPixels(0, 2);
  for (std::int32_t i = 0; i < 12; ++i) {
    // Row by row, i = 6 is x = 2, y = 1, expected as (0.5, -0.5, 3, 0.75).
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
    // Inclusive corners again: x from -10 to -8 and y from -10 to -9 make 3 x 2 pixels.
    const Imath::Box2i window({-10, -10}, {-8, -9});
    std::vector<Imf::Rgba> pixels(6);
    for (int i = 0; i < 6; ++i) pixels[i] = Imf::Rgba(i * 0.5f, 1.0f, 0.0f, 1.0f);
    Imf::RgbaOutputFile file(Native("offset.exr").c_str(), window, window, Imf::WRITE_RGBA);
    // The library finds pixel (x, y) at base + x + 3 * y, so the base is moved by 40: (-10, -10)
    // lands on 40 - 10 - 30 = 0 and (-8, -9) on 40 - 8 - 27 = 5.
    file.setFrameBuffer(pixels.data() + 10 + 10 * 3, 1, 3);
    // The file object ends with this block, which completes the file before it is loaded below.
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
  // 51 / 255 is 0.2, which a half float can only approximate, so the load has to round back to 51
  // for the final comparison to hold.
  mapped.Palette[3] = ZoBitmap::ZoRGBA(255, 0, 51, 255);
  mapped.Pixels[0] = mapped.Pixels[1] = 3;
  ASSERT_TRUE(mapped.SaveEXR(Target("m.exr").c_str()));
  ZoBitmap back;
  ASSERT_TRUE(back.Load(Target("m.exr").c_str(), false));
  EXPECT_EQ(back.Pixel(1, 0), mapped.Palette[3]);
}

// Random bytes, which in half floats include infinities and NaNs; random floats in a
// bitmap of full floats, which its converted copy must be able to round.
void FillRandomly(ZoBitmap& bitmap, std::uint32_t seed) {
  // The seed alone determines the sequence, so a failing case can be repeated.
  std::mt19937 random(seed);
  const auto bytes = static_cast<std::size_t>(bitmap.NumPixelBytes());
  for (std::size_t i = 0; i < bytes; ++i) bitmap.Pixels[i] = static_cast<std::uint8_t>(random());
  if (bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR &&
      bitmap.PixelFormatDescriptor.BitsPerPixel == 128) {
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
      for (std::int32_t x = 0; x < bitmap.Width; ++x) {
        bitmap.PixelHDR(x, y, ZoBitmap::ZoRGBAHDR(value(random), value(random), value(random),
                                                  value(random)));
      }
    }
  }
}

// The file that the RGBA interface writes of the bitmap widened to half floats in R, G, B, A
// order: the way every bitmap was once saved.
std::vector<std::uint8_t> ThroughTheRgbaInterface(const ZoBitmap& bitmap, const std::string& path) {
  // Converting a copy leaves the caller's bitmap in the layout under test.
  ZoBitmap wide(bitmap);
  EXPECT_TRUE(
      wide.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 0, 1, 2, 3));
  {
    // Whole files are compared, so each header field here has to match what SaveEXR writes, not
    // just the pixels.
    const Imf::Header header(wide.Width, wide.Height, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f,
                             Imf::INCREASING_Y, Imf::PIZ_COMPRESSION);
    Imf::RgbaOutputFile output(path.c_str(), header, Imf::WRITE_RGBA, 0);
    // After the conversion each pixel is four halves in R, G, B, A order, the memory layout of
    // Imf::Rgba, so the pixels are passed without another copy.
    output.setFrameBuffer(reinterpret_cast<const Imf::Rgba*>(wide.Pixels), 1,
                          static_cast<std::size_t>(wide.Width));
    output.writePixels(wide.Height);
  }
  return test::ReadBytes(path);
}

TEST_F(SaveEXR, EveryLayoutWritesTheBytesOfItsWidenedCopy) {
  struct Layout {
    ZoBitmap::ZoPixelFormat format;
    std::int32_t bits;
    // Bit masks for the integer formats, but channel positions from 0 to 3 for the HDR ones.
    std::array<std::uint32_t, 4> masks;
  };
  std::vector<Layout> layouts = {
      {ZoBitmap::PIXEL_FORMAT_RGBA, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
      {ZoBitmap::PIXEL_FORMAT_RGBA, 24, {0xFF, 0xFF00, 0xFF0000, 0}},
      {ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, {2, 1, 0, 3}},
  };
  // Half floats are taken where they lie, in every order of the four channels.
  std::array<std::uint32_t, 4> order = {0, 1, 2, 3};
  // The order starts sorted, so next_permutation goes through all 24 arrangements before it
  // returns false; do-while includes the first one.
  do {
    layouts.push_back({ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, order});
  } while (std::next_permutation(order.begin(), order.end()));
  // With PIZ's chunks of 32 lines, 41 rows need a second chunk of 9, while the smaller sizes stay
  // within one.
  const struct {
    std::int32_t width, height;
  } sizes[] = {{1, 1}, {7, 3}, {33, 41}};
  std::uint32_t seed = 1;
  for (const Layout& layout : layouts) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << layout.bits << " bits, channels " << layout.masks[0]
                                      << layout.masks[1] << layout.masks[2] << layout.masks[3]
                                      << ", " << size.width << " x " << size.height);
      ZoBitmap bitmap;
      ASSERT_TRUE(bitmap.Create(layout.format, layout.bits, size.width, size.height,
                                layout.masks[0], layout.masks[1], layout.masks[2],
                                layout.masks[3]));
      FillRandomly(bitmap, seed++);
      ASSERT_TRUE(bitmap.SaveEXR(Target("saved.exr").c_str()));
      // Bytes are compared rather than pixels because the random halves can be NaN, which never
      // equals itself.
      EXPECT_EQ(test::ReadBytes(Native("saved.exr")),
                ThroughTheRgbaInterface(bitmap, Native("expected.exr")));
    }
  }
}

// Pictures shorter than PIZ's 32-line chunk, a wide strip and a tall column come back as they
// were saved, whatever the budget of the threads.
TEST_F(SaveEXR, ShortWideAndTallPicturesLoadBack) {
  // Steps of 1/16 or coarser in a small range are exact in half floats. Pixel (100, 62), for
  // example, is (0.375, 0.25, 1, 0.75).
  const auto sample = [](std::int32_t x, std::int32_t y) {
    return HDR(static_cast<float>(x % 97) / 8, static_cast<float>(y % 61) / 4,
               static_cast<float>((x + y) % 5) / 2, 1 - static_cast<float>(x % 16) / 16);
  };
  const struct {
    std::int32_t width, height;
  } sizes[] = {{1, 1},       {4000, 1}, {6000, 4}, {8192, 2}, {1920, 200},
               {3, 5000},    {33, 31},  {33, 33},
               {60000, 1}};  // the library's buffers of its chunk of 32 lines near 64 MiB
  const std::uint32_t before = ZoBitmap::MaxThreads(true);
  for (const auto& size : sizes) {
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, size.width, size.height));
    for (std::int32_t y = 0; y < size.height; ++y) {
      for (std::int32_t x = 0; x < size.width; ++x) bitmap.PixelHDR(x, y, sample(x, y));
    }
    // The limit covers both the save and the load, and the second round overwrites the first one's
    // file.
    for (const std::uint32_t threads : {1u, 6u}) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", " << threads
                                      << " threads");
      ZoBitmap::MaxThreads(threads, true);
      ASSERT_TRUE(bitmap.SaveEXR(Target("strip.exr").c_str()));
      ZoBitmap back;
      ASSERT_TRUE(back.Load(Target("strip.exr").c_str(), false));
      ASSERT_EQ(back.Width, size.width);
      ASSERT_EQ(back.Height, size.height);
      for (std::int32_t y = 0; y < size.height; ++y) {
        for (std::int32_t x = 0; x < size.width; ++x) {
          ASSERT_EQ(back.PixelHDR(x, y), sample(x, y)) << x << "," << y;
        }
      }
    }
  }
  ZoBitmap::MaxThreads(before, true);
}

// Many chunks of 32 rows, compressed by as many threads as the budget allows: the file is the
// same, and the library's process-wide pool keeps the count it had, which nothing resizes.
TEST_F(SaveEXR, EveryThreadBudgetWritesTheSameFile) {
  ZoBitmap bitmap;
  // 257 rows are eight full chunks and a ninth of a single row, so there is work to share and a
  // short chunk at the end.
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 301, 257));
  FillRandomly(bitmap, 7);
  const std::uint32_t before = ZoBitmap::MaxThreads(true);
  std::vector<std::uint8_t> first;
  for (const std::uint32_t threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    ZoBitmap::MaxThreads(threads, true);
    ASSERT_TRUE(bitmap.SaveEXR(Target("t.exr").c_str()));
    EXPECT_EQ(Imf::globalThreadCount(), 0);
    const std::vector<std::uint8_t> bytes = test::ReadBytes(Native("t.exr"));
    // The single-threaded file becomes the reference; its own comparison is trivial, and those for
    // 3 and 8 threads are the real check.
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first);
  }
  ZoBitmap::MaxThreads(before, true);
}

}  // namespace
}  // namespace picta
