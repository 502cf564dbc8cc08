/*
 * Decodes TGA data from fixture files and from blocks built byte by byte, then checks pixels,
 * palettes and refusals. For a built block, Header gives the first 18 bytes, the test appends
 * colour map and pixel data in file order, and ReadTga passes the whole to ZoBitmap::Read. One
 * test calls UnpackTgaRle directly to see the unpacked bytes before they become a bitmap. Expected
 * colours are written as red, green, blue, while the file bytes run blue, green, red.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <picta/files/tga/tga.h>
#include <picta/image/bitmap.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace {

using picta::ZoBitmap;
using picta::test::SourcePixel;
using RGBA = ZoBitmap::ZoRGBA;

// The format is named outright because TGA data starts with no signature to recognise it by.
bool ReadTga(ZoBitmap& b, const std::vector<std::uint8_t>& bytes) {
  return b.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), ZoBitmap::FILE_FORMAT_TGA,
                false);
}

// Two-byte fields go low byte first, so a map length of 300 becomes 0x2C, 0x01. The first byte is
// 0, meaning no ID text, so whatever a test appends starts right at offset 18 with the colour map,
// if there is one. Descriptor 0x20 means top row first, and 0x00 bottom row first.
std::vector<std::uint8_t> Header(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                                 std::uint8_t depth, std::uint8_t descriptor = 0x20,
                                 std::uint16_t map_length = 0, std::uint8_t map_entry = 0) {
  return {0,
          static_cast<std::uint8_t>(map_length != 0),
          type,
          0,
          0,
          static_cast<std::uint8_t>(map_length),
          static_cast<std::uint8_t>(map_length >> 8),
          map_entry,
          0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          depth,
          descriptor};
}

struct FixtureCase {
  const char* file;
  std::int32_t bits;
  // When false, the file holds no alpha and the pixels are expected to be opaque, whatever alpha
  // the source picture has.
  bool alpha_from_file;
  bool loaded_using_alpha;
};

TEST(TgaReader, ImageMagickFixturesShowTheSourcePicture) {
  const FixtureCase cases[] = {
      {"tga/rgb24.tga", 24, false, false},
      {"tga/rgb24_rle.tga", 24, false, false},
      {"tga/rgba32.tga", 32, true, true},
      {"tga/rgba32_rle.tga", 32, true, true},
      {"tga/mapped8.tga", 8, false, false},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    ZoBitmap b;
    const std::u16string path = picta::test::WidePath(picta::test::FixturePath(c.file));
    ASSERT_TRUE(b.Load(path.c_str(), false));
    EXPECT_EQ(b.Width, picta::test::kSourceWidth);
    EXPECT_EQ(b.Height, picta::test::kSourceHeight);
    EXPECT_EQ(b.PixelFormatDescriptor.BitsPerPixel, c.bits);
    EXPECT_EQ(b.LoadedUsingAlpha, c.loaded_using_alpha);
    for (std::int32_t y = 0; y < b.Height; ++y) {
      for (std::int32_t x = 0; x < b.Width; ++x) {
        RGBA expected = SourcePixel(x, y);
        if (!c.alpha_from_file) expected.Alpha = 255;
        ASSERT_EQ(b.Pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(TgaReader, GreyTypesGiveTheGreyRamp) {
  ZoBitmap plain;
  ZoBitmap rle;
  ASSERT_TRUE(ReadTga(plain, picta::test::ReadFixture("tga/grey8.tga")));
  ASSERT_TRUE(ReadTga(rle, picta::test::ReadFixture("tga/grey8_rle.tga")));
  // Grey files come out as palettised bitmaps: entry i is the grey i, so the grey bytes of the
  // file serve unchanged as indices.
  ASSERT_EQ(plain.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(plain.Palette[i], RGBA(i, i, i, 255));
  }
  // Equal sizes have to be established before the raw comparisons; the 1024 bytes are 256 palette
  // entries of 4 bytes.
  ASSERT_EQ(plain.NumPixelBytes(), rle.NumPixelBytes());
  EXPECT_EQ(std::memcmp(plain.Pixels, rle.Pixels, 35), 0);
  EXPECT_EQ(std::memcmp(plain.Palette, rle.Palette, 1024), 0);
}

TEST(TgaReader, RowOrderAndRunLengthPackets) {
  // Bottom row first: the file's first row is the bitmap's last.
  std::vector<std::uint8_t> bottom_first = Header(2, 1, 2, 24, 0x00);
  // The first triple 1, 2, 3 is blue, green, red of the file's first row, so it must appear as
  // RGBA(3, 2, 1) at y = 1.
  for (std::uint8_t v : {1, 2, 3, 4, 5, 6}) bottom_first.push_back(v);
  ZoBitmap b;
  ASSERT_TRUE(ReadTga(b, bottom_first));
  EXPECT_EQ(b.Pixel(0, 1), RGBA(3, 2, 1, 255));
  EXPECT_EQ(b.Pixel(0, 0), RGBA(6, 5, 4, 255));

  // 0x83: four copies of one pixel; 0x02: three literal pixels; a run crossing into row two.
  std::vector<std::uint8_t> rle = Header(10, 4, 2, 24);
  // The packets yield 4 + 3 + 1 = 8 pixels, exactly the 4 by 2 picture. The low seven bits of a
  // packet byte are the count less one, so the final 0x00 is a single literal pixel.
  for (std::uint8_t v : {0x83, 10, 20, 30, 0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0x00, 9, 9, 9}) {
    rle.push_back(v);
  }
  ASSERT_TRUE(ReadTga(b, rle));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, 0), RGBA(30, 20, 10, 255)) << x;
  EXPECT_EQ(b.Pixel(0, 1), RGBA(1, 1, 1, 255));
  EXPECT_EQ(b.Pixel(2, 1), RGBA(3, 3, 3, 255));
  EXPECT_EQ(b.Pixel(3, 1), RGBA(9, 9, 9, 255));
}

TEST(TgaReader, RunLengthSurplusStartsTheNextRow) {
  // A run of 3 in a row of 2: the surplus pixel leads row two, which still decodes 2 more.
  picta::ZoTgaHeader h;
  h.ImageType = 10;
  h.Width = 2;
  h.Height = 2;
  h.PixelDepth = 8;
  std::vector<std::uint8_t> buffer = {0x82, 7, 0x01, 8, 9};
  // The buffer is both input and output: the packets are replaced by Width * Height pixels of one
  // byte. Row one takes 7, 7; row two starts with the surplus 7 and takes 8, and the 9 falls
  // beyond the fourth byte and is dropped.
  ASSERT_TRUE(picta::UnpackTgaRle(h, buffer));
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{7, 7, 7, 8}));
  // This run gives only 3 of the 4 pixels before the input ends, so unpacking has to fail.
  std::vector<std::uint8_t> short_input = {0x82, 7};
  EXPECT_FALSE(picta::UnpackTgaRle(h, short_input));
}

TEST(TgaReader, ColourMaps) {
  // 24-bit entries are spread to 4 bytes; entries past the map come out black and opaque.
  std::vector<std::uint8_t> mapped = Header(1, 2, 1, 8, 0x20, 2, 24);
  // Six bytes make two map entries, (1, 2, 3) and (4, 5, 6); the last two bytes are the indices 1
  // and 0, so the first pixel shows the second entry.
  for (std::uint8_t v : {1, 2, 3, 4, 5, 6, 1, 0}) mapped.push_back(v);
  ZoBitmap b;
  ASSERT_TRUE(ReadTga(b, mapped));
  EXPECT_EQ(b.Pixel(0, 0), RGBA(6, 5, 4, 255));
  EXPECT_EQ(b.Pixel(1, 0), RGBA(3, 2, 1, 255));
  EXPECT_EQ(b.Palette[2], RGBA(0, 0, 0, 255));

  // 300 entries of 32 bits: the first 256 are kept, the rest skipped by their full size.
  std::vector<std::uint8_t> long_map = Header(1, 1, 1, 8, 0x20, 300, 32);
  // Entry i repeats the low byte of i, so entries 256 to 299 hold 0 to 43. A reader that kept 256
  // entries but did not skip the other 44 would take its pixel from entry 256 and get 0 instead of
  // 255.
  for (int i = 0; i < 300; ++i) {
    for (int k = 0; k < 4; ++k) long_map.push_back(static_cast<std::uint8_t>(i));
  }
  long_map.push_back(255);
  ASSERT_TRUE(ReadTga(b, long_map));
  EXPECT_EQ(b.Pixels[0], 255);
  EXPECT_EQ(b.Palette[255], RGBA(255, 255, 255, 255));

  // 16-bit colour-map entries are refused.
  std::vector<std::uint8_t> sixteen = Header(1, 1, 1, 8, 0x20, 1, 16);
  // Two bytes for the entry and one for the index make the data complete, so the refusal is due to
  // the entry size and not to missing bytes.
  for (std::uint8_t v : {0, 0, 0}) sixteen.push_back(v);
  EXPECT_FALSE(ReadTga(b, sixteen));
}

TEST(TgaReader, MalformedFilesFailCleanly) {
  const std::vector<std::uint8_t> good = picta::test::ReadFixture("tga/rgb24.tga");
  const std::vector<std::uint8_t> good_rle = picta::test::ReadFixture("tga/rgba32_rle.tga");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The huge sizes test the arithmetic as well as the length check: 65535 * 65535 * 4 is about
  // 17.2 billion and overflows 32 bits, while the one-byte image needs 4294836225 bytes, which
  // still fits an unsigned 32-bit value but not a signed one.
  std::vector<Case> cases = {
      {"empty", {}},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
      {"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 40)},
      {"truncated packets", std::vector<std::uint8_t>(good_rle.begin(), good_rle.begin() + 30)},
      {"type 0", Header(0, 1, 1, 24)},
      {"depth 15", Header(2, 1, 1, 15)},
      {"zero width", Header(2, 0, 1, 24)},
      {"huge raw image in a tiny file", Header(2, 65535, 65535, 32)},
      {"huge run-length image in a tiny file", Header(10, 65535, 65535, 32)},
      {"huge palettised image in a tiny file", Header(3, 65535, 65535, 8)},
  };
  // Gives the huge palettised image one pixel byte, so that its data is short rather than absent.
  // back() means the last case in the list, so a case added after it would receive the byte
  // instead.
  cases.back().bytes.push_back(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoBitmap b;
    // The bitmap starts out valid, so the checks below show that a failed read discards the old
    // picture instead of leaving it in place.
    ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2));
    EXPECT_FALSE(ReadTga(b, c.bytes));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_UNKNOWN);
  }
}

TEST(TgaReader, MissingFileAndUnknownReadFormat) {
  ZoBitmap b;
  EXPECT_FALSE(b.Load(u"/nonexistent/picture.tga", false));
  const std::vector<std::uint8_t> good = picta::test::ReadFixture("tga/rgb24.tga");
  // The bytes are a good TGA, so this shows that Read goes by the format it is given and does not
  // fall back on the content.
  EXPECT_FALSE(b.Read(good.data(), static_cast<std::uint32_t>(good.size()),
                      ZoBitmap::FILE_FORMAT_PNG, false));
  EXPECT_FALSE(b.IsValid());
}

}  // namespace
