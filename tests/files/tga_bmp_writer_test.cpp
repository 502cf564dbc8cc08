/*
 * Saves generated bitmaps and checks the files byte by byte, against ImageMagick's files, and by
 * reading them back. Gradient makes the source, Target gives the path for saving, and Native gives
 * the same file's path for the standard library. TGA and BMP get detailed layout checks, then
 * refused saves must leave nothing on disk, and a parameterised test takes every writable format
 * through a round trip and two bad targets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"
#include "support/writer_fixtures.h"

namespace {

using picta::ZoBitmap;
using RGBA = ZoBitmap::ZoRGBA;
using picta::test::Gradient;

// A file that cannot be opened gives an empty vector and no error, so callers assert the size
// before they index into the bytes.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both helpers read low byte first and do no bounds check: bytes 0x2C, 0x01 give 300.
std::uint32_t At16(const std::vector<std::uint8_t>& b, std::size_t o) { return b[o] | b[o + 1] << 8; }
std::uint32_t At32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return At16(b, o) | At16(b, o + 2) << 16;
}

using Writer = picta::test::WriterTest;

TEST_F(Writer, TgaHeaderAndLayoutByDepth) {
  struct Case {
    ZoBitmap::ZoPixelFormat format;
    std::int32_t bits;
    std::uint8_t type, depth, map_type;
    std::uint32_t map_length, map_entry;
  };
  // The written depth can differ from that of the source: 16 bits are widened to 24 and 64-bit HDR
  // is reduced to 32. The palettised case stores a map of 256 entries at 24 bits each.
  const Case cases[] = {
      {ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 32, 0, 0, 0},
      {ZoBitmap::PIXEL_FORMAT_RGBA, 16, 2, 24, 0, 0, 0},
      {ZoBitmap::PIXEL_FORMAT_RGBA, 24, 2, 24, 0, 0, 0},
      {ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 2, 32, 0, 0, 0},
      {ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8, 1, 8, 1, 256, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const ZoBitmap source = Gradient(c.format, c.bits, 5, 3);
    // With FILE_FORMAT_UNKNOWN the extension of the name selects the writer.
    ASSERT_TRUE(source.Save(Target("a.tga").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
    const auto bytes = FileBytes(Native("a.tga"));
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], c.map_type);
    EXPECT_EQ(bytes[2], c.type);
    EXPECT_EQ(At16(bytes, 5), c.map_length);
    EXPECT_EQ(bytes[7], c.map_entry);
    EXPECT_EQ(At16(bytes, 12), 5u);
    EXPECT_EQ(At16(bytes, 14), 3u);
    EXPECT_EQ(bytes[16], c.depth);
    EXPECT_EQ(bytes[17], 0x20);
    // TGA rows have no padding, so the size is exact: 18 + 5 * 3 * 4 = 78 bytes at 32 bits, and 18
    // + 768 + 15 = 801 with a palette.
    EXPECT_EQ(bytes.size(), 18 + c.map_length * 3 + 5 * 3 * c.depth / 8u);
    // Top row first: the first stored pixel is (0, 0).
    const std::size_t first = 18 + c.map_length * 3;
    if (c.depth != 8) {
      const RGBA p = source.Pixel(0, 0);
      EXPECT_EQ(bytes[first], p.Blue);
      EXPECT_EQ(bytes[first + 2], p.Red);
    } else {
      // Map entries take 3 bytes, blue first, so entry 7 starts at 18 + 21 = 39.
      EXPECT_EQ(bytes[18 + 3 * 7], source.Palette[7].Blue);
      EXPECT_EQ(bytes[18 + 3 * 7 + 1], source.Palette[7].Green);
      EXPECT_EQ(bytes[first + 1], source.Pixels[1]);
    }
    ZoBitmap back;
    ASSERT_TRUE(back.Load(Target("a.tga").c_str(), false));
    // The bitmap read back has the depth of the file, not of the source, so the pictures are
    // compared through Pixel and not by their raw bytes.
    EXPECT_EQ(back.PixelFormatDescriptor.BitsPerPixel, c.depth);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        RGBA expected = source.Pixel(x, y);
        if (c.depth != 32) expected.Alpha = 255;  // the colour map keeps no alpha either
        ASSERT_EQ(back.Pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(Writer, TgaPixelsMatchImageMagicksFile) {
  // ImageMagick's bottom-first file, read and written top-first, keeps every pixel byte.
  const auto theirs = picta::test::ReadFixture("tga/rgb24.tga");
  ZoBitmap b;
  ASSERT_TRUE(b.Read(theirs.data(), static_cast<std::uint32_t>(theirs.size()),
                     ZoBitmap::FILE_FORMAT_TGA, false));
  ASSERT_TRUE(b.SaveTGA(Target("b.tga").c_str()));
  const auto ours = FileBytes(Native("b.tga"));
  ASSERT_EQ(ours.size(), theirs.size());
  const std::size_t row = 7 * 3;
  for (std::size_t y = 0; y < 5; ++y) {
    // Row y of our file is row 4 - y of theirs: our first row, at offset 18, matches their last,
    // at 18 + 4 * 21 = 102. The headers are left out because their row order differs.
    EXPECT_TRUE(std::equal(ours.begin() + 18 + y * row, ours.begin() + 18 + (y + 1) * row,
                           theirs.begin() + 18 + (4 - y) * row))
        << y;
  }
}

TEST_F(Writer, BmpHeaderRowsAndPalette) {
  const ZoBitmap one_wide = Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 1, 2);
  ASSERT_TRUE(one_wide.Save(Target("a.bmp").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
  auto bytes = FileBytes(Native("a.bmp"));
  // BMP rows are padded to a multiple of 4 bytes, so one 24-bit pixel takes 4 bytes. The two
  // headers take 14 + 40 = 54 bytes, which makes 62 in all.
  ASSERT_EQ(bytes.size(), 54u + 2 * 4);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(At32(bytes, 2), 62u);
  EXPECT_EQ(At32(bytes, 10), 54u);
  EXPECT_EQ(At32(bytes, 14), 40u);
  EXPECT_EQ(At32(bytes, 18), 1u);
  // A positive height is what tells BMP readers that the bottom row comes first.
  EXPECT_EQ(At32(bytes, 22), 2u);
  EXPECT_EQ(At16(bytes, 26), 1u);
  EXPECT_EQ(At16(bytes, 28), 24u);
  EXPECT_EQ(At32(bytes, 30), 0u);
  EXPECT_EQ(At32(bytes, 34), 8u);
  // The resolution is in pixels per metre; 2835 is about 72 per inch.
  EXPECT_EQ(At32(bytes, 38), 2835u);
  EXPECT_EQ(At32(bytes, 42), 2835u);
  EXPECT_EQ(At32(bytes, 46), 0u);
  // Bottom row first, 3 bytes then 1 zero byte of padding.
  const RGBA bottom = one_wide.Pixel(0, 1);
  EXPECT_EQ(bytes[54], bottom.Blue);
  EXPECT_EQ(bytes[56], bottom.Red);
  EXPECT_EQ(bytes[57], 0);

  const ZoBitmap mapped = Gradient(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8, 3, 2);
  ASSERT_TRUE(mapped.SaveBMP(Target("m.bmp").c_str()));
  bytes = FileBytes(Native("m.bmp"));
  // The palette takes 256 * 4 = 1024 bytes after the 54 of the headers, so pixels start at 1078.
  // Each row of 3 indices is padded to 4.
  ASSERT_EQ(bytes.size(), 1078u + 2 * 4);
  EXPECT_EQ(At32(bytes, 10), 1078u);
  EXPECT_EQ(At16(bytes, 28), 8u);
  EXPECT_EQ(At32(bytes, 46), 256u);
  EXPECT_EQ(At32(bytes, 50), 256u);
  // Unlike the TGA map, a BMP palette entry has a fourth byte, and the writer keeps alpha there;
  // for entry 9 it lies at 54 + 36 + 3 = 93.
  EXPECT_EQ(bytes[54 + 4 * 9 + 3], mapped.Palette[9].Alpha);
  ZoBitmap back;
  ASSERT_TRUE(back.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                        ZoBitmap::FILE_FORMAT_BMP, false));
  // Six bytes are the 3 by 2 indices without padding, so this also shows that reading drops the
  // padding and restores the row order.
  EXPECT_EQ(std::vector<std::uint8_t>(back.Pixels, back.Pixels + 6),
            std::vector<std::uint8_t>(mapped.Pixels, mapped.Pixels + 6));
}

TEST_F(Writer, BmpPixelsMatchImageMagicksFile) {
  const auto theirs = picta::test::ReadFixture("bmp/rgb24.bmp");
  ZoBitmap b;
  ASSERT_TRUE(b.Read(theirs.data(), static_cast<std::uint32_t>(theirs.size()),
                     ZoBitmap::FILE_FORMAT_BMP, false));
  ASSERT_TRUE(b.SaveBMP(Target("b.bmp").c_str()));
  const auto ours = FileBytes(Native("b.bmp"));
  ASSERT_EQ(ours.size(), theirs.size());
  // Only the bytes after the 54 of headers are compared, row padding included, since header fields
  // may differ between writers.
  EXPECT_TRUE(std::equal(ours.begin() + 54, ours.end(), theirs.begin() + 54));
}

TEST_F(Writer, RefusalsLeaveNoFile) {
  ZoBitmap dxt;
  // DXT1 stores compressed 4 by 4 blocks, so this bitmap is valid but has no plain pixels for a
  // writer to store.
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
  const ZoBitmap plain = Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2);
  ZoBitmap empty;
  struct Case {
    const ZoBitmap* bitmap;
    const char* name;
    ZoBitmap::ZoFileFormat format;
  };
  // The plain bitmap could be saved, so its cases fail on the format alone. "p.png" with
  // FILE_FORMAT_GIF shows that an explicit format overrides the extension.
  const Case cases[] = {
      {&dxt, "d.tga", ZoBitmap::FILE_FORMAT_UNKNOWN}, {&dxt, "d.bmp", ZoBitmap::FILE_FORMAT_UNKNOWN},
      {&dxt, "d.png", ZoBitmap::FILE_FORMAT_UNKNOWN}, {&dxt, "d.tif", ZoBitmap::FILE_FORMAT_UNKNOWN},
      {&dxt, "d.exr", ZoBitmap::FILE_FORMAT_UNKNOWN},
      {&plain, "p.gif", ZoBitmap::FILE_FORMAT_UNKNOWN}, {&plain, "p.png", ZoBitmap::FILE_FORMAT_GIF},
      {&plain, "p.cr2", ZoBitmap::FILE_FORMAT_UNKNOWN}, {&plain, "p.xyz", ZoBitmap::FILE_FORMAT_UNKNOWN},
      {&empty, "e.tga", ZoBitmap::FILE_FORMAT_UNKNOWN}, {&empty, "e.png", ZoBitmap::FILE_FORMAT_UNKNOWN},
      {&empty, "e.tif", ZoBitmap::FILE_FORMAT_UNKNOWN}, {&empty, "e.exr", ZoBitmap::FILE_FORMAT_UNKNOWN},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.bitmap->Save(Target(c.name).c_str(), 1.0f, c.format, false)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Native(c.name))) << c.name;
  }
  // TGA keeps the width in 16 bits, so 65535 is the limit; 65536 would be stored as 0.
  const ZoBitmap wide = Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 65536, 1);
  EXPECT_FALSE(wide.SaveTGA(Target("w.tga").c_str()));
  EXPECT_FALSE(std::filesystem::exists(Native("w.tga")));
}

// Every writable format: a round trip, and targets that cannot be written.
class WritableFormat : public testing::TestWithParam<const char*> {};

TEST_P(WritableFormat, RoundTripAndBadPath) {
  picta::test::ScratchFolder folder;
  const ZoBitmap source = Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 6, 4);
  const std::u16string path = picta::test::WidePath(folder.Path(std::string("x.") + GetParam()));
  ASSERT_TRUE(source.Save(path.c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
  ZoBitmap back;
  // Read takes memory blocks of the formats with readers of our own; the rest load by name.
  const ZoBitmap::ZoFileFormat format = ZoBitmap::FileFormat(path.c_str(), 0);
  if (format == ZoBitmap::FILE_FORMAT_TGA || format == ZoBitmap::FILE_FORMAT_BMP) {
    const auto bytes = FileBytes(folder.Path(std::string("x.") + GetParam()));
    ASSERT_TRUE(back.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), format, false));
  } else {
    ASSERT_TRUE(back.Load(path.c_str(), false));
  }
  for (std::int32_t y = 0; y < 4; ++y) {
    // The comparison allows no tolerance, so every format, even exr with its floating-point
    // channels, has to return the 8-bit values exactly.
    for (std::int32_t x = 0; x < 6; ++x) ASSERT_EQ(back.Pixel(x, y), source.Pixel(x, y));
  }
  const std::u16string bad =
      picta::test::WidePath(folder.Path(std::string("missing/x.") + GetParam()));
  // Save does not create the missing parent folder; it fails.
  EXPECT_FALSE(source.Save(bad.c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
  // Only regular files are written.
  const std::string directory = folder.Path(std::string("folder.") + GetParam());
  // The directory carries a writable extension, so the refusal comes from what the target is, not
  // from its name.
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  EXPECT_FALSE(source.Save(picta::test::WidePath(directory).c_str(), 1.0f,
                           ZoBitmap::FILE_FORMAT_UNKNOWN, false));
}

// Each value serves as a file extension and so selects the writer; a format that loses colour
// would fail the exact comparison.
INSTANTIATE_TEST_SUITE_P(Formats, WritableFormat,
                         testing::Values("tga", "bmp", "png", "tif", "exr"));

}  // namespace
