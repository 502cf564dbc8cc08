/*
 * Reads BMP files from memory blocks and compares the decoded pixels with a computed source
 * picture or with raw RGB references. Fixtures cover the usual bit depths, while blocks patched or
 * built by hand cover row order, bit order and malformed headers. Each test feeds its bytes
 * through one reading helper and then inspects the bitmap it filled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/fixtures.h"

namespace {

using picta::ZoBitmap;
using picta::test::ReadFixture;
using picta::test::SourcePixel;
using RGBA = ZoBitmap::ZoRGBA;

bool ReadBmp(ZoBitmap& b, const std::vector<std::uint8_t>& bytes) {
  return b.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), ZoBitmap::FILE_FORMAT_BMP,
                false);
}

// Writes the lowest byte first, as BMP headers store numbers: 5 becomes 05 00 00 00. The vector
// must already reach offset + 4.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A failed ASSERT here leaves just this helper; the calling test goes on.
void ExpectSource(const ZoBitmap& b, bool with_alpha) {
  ASSERT_EQ(b.Width, picta::test::kSourceWidth);
  ASSERT_EQ(b.Height, picta::test::kSourceHeight);
  for (std::int32_t y = 0; y < b.Height; ++y) {
    for (std::int32_t x = 0; x < b.Width; ++x) {
      RGBA expected = SourcePixel(x, y);
      if (!with_alpha) expected.Alpha = 255;
      ASSERT_EQ(b.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

// The reference has no header, just red, green and blue bytes with the top row first, so the size
// check must pass before the loops index it.
void ExpectRgbReference(const ZoBitmap& b, const std::string& reference) {
  const std::vector<std::uint8_t> rgb = ReadFixture(reference);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(3 * b.Width * b.Height));
  for (std::int32_t y = 0; y < b.Height; ++y) {
    for (std::int32_t x = 0; x < b.Width; ++x) {
      const std::uint8_t* p = rgb.data() + 3 * (y * b.Width + x);
      ASSERT_EQ(b.Pixel(x, y), RGBA(p[0], p[1], p[2], 255)) << x << "," << y;
    }
  }
}

TEST(BmpReader, ImageMagickFixtures) {
  ZoBitmap b;
  ASSERT_TRUE(ReadBmp(b, ReadFixture("bmp/rgb24.bmp")));
  EXPECT_EQ(b.PixelFormatDescriptor.BitsPerPixel, 24);
  EXPECT_FALSE(b.LoadedUsingAlpha);
  ExpectSource(b, false);

  ASSERT_TRUE(ReadBmp(b, ReadFixture("bmp/rgba32.bmp")));
  EXPECT_EQ(b.PixelFormatDescriptor.BitsPerPixel, 32);
  EXPECT_TRUE(b.LoadedUsingAlpha);
  ExpectSource(b, true);

  ASSERT_TRUE(ReadBmp(b, ReadFixture("bmp/mapped8.bmp")));
  EXPECT_EQ(b.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED);
  ExpectSource(b, false);

  ASSERT_TRUE(ReadBmp(b, ReadFixture("bmp/mapped4.bmp")));
  ExpectRgbReference(b, "bmp/mapped4.rgb");
  // The bitmap still held the 8-bit picture before this read, so colours left over from its
  // palette would show up here.
  for (int i = 16; i < 256; ++i) ASSERT_EQ(b.Palette[i], RGBA(0, 0, 0, 0)) << i;

  ASSERT_TRUE(ReadBmp(b, ReadFixture("bmp/mono1.bmp")));
  ExpectRgbReference(b, "bmp/mono1.rgb");
}

TEST(BmpReader, NegativeHeightIsTopRowFirst) {
  std::vector<std::uint8_t> bytes = ReadFixture("bmp/rgb24.bmp");
  // Seven pixels of 3 bytes take 21 bytes, padded to 24; the pixels follow the 14-byte and 40-byte
  // headers.
  const std::size_t stride = 24, data = 54, height = 5;
  std::vector<std::uint8_t> flipped(bytes.begin(), bytes.begin() + data);
  // The test runs before the decrement, so the body sees rows 4 down to 0 and the unsigned counter
  // never goes below zero inside it.
  for (std::size_t row = height; row-- > 0;) {
    flipped.insert(flipped.end(), bytes.begin() + data + row * stride,
                   bytes.begin() + data + (row + 1) * stride);
  }
  // Offset 22 holds the height; a negative one says that the top row comes first.
  Put32(flipped, 22, static_cast<std::uint32_t>(-5));
  ZoBitmap b;
  ASSERT_TRUE(ReadBmp(b, flipped));
  ExpectSource(b, false);
}

TEST(BmpReader, TwoBitPixelsUnpackMostSignificantFirst) {
  // Fields not set below stay zero, the pixel data offset among them, and the read must still
  // succeed.
  std::vector<std::uint8_t> bytes(54, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 18, 5);
  Put32(bytes, 22, 1);
  bytes[28] = 2;
  // colours used 0: 2^2 entries
  for (std::uint8_t i = 0; i < 4; ++i) {
    // Each entry is blue, green, red and a reserved byte; that zero must not become alpha, so
    // entry 3 reads back opaque.
    for (std::uint8_t v : {i, i, i, std::uint8_t{0}}) bytes.push_back(v);
  }
  // 0x1B is 00 01 10 11 in bits and 0x80 starts with 10. Five pixels need two bytes, padded to a
  // row of four.
  for (std::uint8_t v : {0x1B, 0x80, 0, 0}) bytes.push_back(v);  // 0,1,2,3 then 2
  ZoBitmap b;
  ASSERT_TRUE(ReadBmp(b, bytes));
  EXPECT_EQ(std::vector<std::uint8_t>(b.Pixels, b.Pixels + 5),
            (std::vector<std::uint8_t>{0, 1, 2, 3, 2}));
  EXPECT_EQ(b.Palette[3], RGBA(3, 3, 3, 255));
  EXPECT_EQ(b.Palette[4], RGBA(0, 0, 0, 0));
}

TEST(BmpReader, MalformedBlocksFailCleanly) {
  const std::vector<std::uint8_t> good = ReadFixture("bmp/rgb24.bmp");
  // Patches a copy, so every case starts from the same good file.
  const auto with = [&good](std::size_t offset, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    Put32(bytes, offset, value);
    return bytes;
  };
  std::vector<std::uint8_t> not_bm = good;
  not_bm[1] = 'X';
  std::vector<std::uint8_t> bits7 = good;
  bits7[28] = 7;
  std::vector<std::uint8_t> thirty_two_no_colours = with(46, 0);
  thirty_two_no_colours[28] = 32;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short info header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"not BM", not_bm},
      {"run-length", with(30, 1)},
      {"ImageMagick RLE8", ReadFixture("bmp/mapped8_rle.bmp")},
      {"bits 7", bits7},
      {"width INT32_MIN", with(18, 0x80000000u)},
      {"height INT32_MIN", with(22, 0x80000000u)},
      {"zero width", with(18, 0)},
      {"zero height", with(22, 0)},
      {"rows missing", std::vector<std::uint8_t>(good.begin(), good.end() - 30)},
      {"huge width in a small block", with(18, 0x7FFFFFFF)},
      {"huge height in a small block", with(22, 0x7FFFFFFF)},
      {"32 bits, huge declared size", [&] {
         // 0x40000000 pixels of 4 bytes make a row of 2^32 bytes, which would wrap to 0 in 32 bits
         // and seem to fit.
         auto b = thirty_two_no_colours;
         Put32(b, 18, 0x40000000);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoBitmap b;
    // Starting from a valid picture shows that a failed read also clears what was there.
    ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2));
    EXPECT_FALSE(ReadBmp(b, c.bytes));
    EXPECT_FALSE(b.IsValid());
  }
}

}  // namespace
