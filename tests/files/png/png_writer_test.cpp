/*
 * Saves bitmaps as PNG and reads the files back with plain libpng calls, so the writer is measured
 * against the library and not against the program's own reader. ReadPng owns the file handle and
 * the libpng structures, while ReadInto reads under setjmp and copies what it finds into a PngFile
 * that outlives them. ChunkTypes walks the raw bytes instead, because the order of chunks can't be
 * told from libpng's info structure.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/writer_fixtures.h"

namespace picta {
namespace {

using RGBA = ZoBitmap::ZoRGBA;

// Equality includes the compression, so a text stored as zTXt where tEXt is expected counts as a
// difference.
struct Text {
  int compression;
  std::string key;
  std::string text;
  bool operator==(const Text&) const = default;
};

// What libpng reads back from a file, without transformations.
struct PngFile {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = -1;
  png_color_8 bits{};
  std::vector<png_color> palette;
  std::vector<Text> texts;
  std::vector<std::vector<png_byte>> rows;
  // Points into rows, so rows must not be resized once these are filled, and a copied PngFile
  // would still point at the original's rows.
  std::vector<png_bytep> rowPointers;
};

// The frame of setjmp holds nothing with a destructor.
bool ReadInto(png_structp png, png_infop info, std::FILE* in, PngFile* out) {
  // A libpng error in any call below jumps back here with a nonzero value. The vectors belong to
  // the caller's PngFile, so they are released normally after the jump.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, in);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out->width, &out->height, &out->depth, &out->colourType, nullptr,
               nullptr, nullptr);
  png_color_8p bits = nullptr;
  // The pointer leads into info, which ReadPng destroys before the test looks, so the value is
  // copied; the palette and texts are copied for the same reason.
  if (png_get_sBIT(png, info, &bits) != 0) out->bits = *bits;
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0) out->palette.assign(palette, palette + entries);
  out->rows.assign(out->height, std::vector<png_byte>(png_get_rowbytes(png, info)));
  for (auto& row : out->rows) out->rowPointers.push_back(row.data());
  png_read_image(png, out->rowPointers.data());
  // Reading on to the end before asking for the texts also picks up those stored after the image
  // data.
  png_read_end(png, info);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) out->texts.push_back({texts[i].compression, texts[i].key, texts[i].text});
  return true;
}

bool ReadPng(const std::string& path, PngFile& out) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool ok = ReadInto(png, info, in, &out);
  // Runs after success and after an error alike, since ReadInto turns the jump into a return
  // value.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  return ok;
}

// The chunk types in file order, a run of IDAT counted once.
std::vector<std::string> ChunkTypes(const std::vector<std::uint8_t>& file) {
  std::vector<std::string> types;
  // Starts after the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the data and 4 of
  // checksum, so an IHDR with 13 bytes of data moves at from 8 to 33.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t length = std::size_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (types.empty() || type != "IDAT" || types.back() != "IDAT") types.push_back(type);
    at += 12 + length;
  }
  return types;
}

// In file order, as the comparison is element by element.
const std::vector<Text> kTexts = {{PNG_TEXT_COMPRESSION_NONE, "Title", "PNG image saved with picta"},
                                  {PNG_TEXT_COMPRESSION_NONE, "Author", "Unknown"},
                                  {PNG_TEXT_COMPRESSION_zTXt, "Description", "Unknown bitmap content"}};

using SavePNG = test::WriterTest;

TEST_F(SavePNG, LayoutByPixelFormat) {
  struct Case {
    ZoBitmap::ZoPixelFormat format;
    std::int32_t bits;
    int colourType;
    std::vector<std::string> chunks;
  };
  const std::vector<std::string> plain = {"IHDR", "sBIT", "tEXt", "tEXt", "zTXt", "IDAT", "IEND"};
  const std::vector<std::string> mapped = {"IHDR", "sBIT", "PLTE", "tEXt", "tEXt", "zTXt", "IDAT", "IEND"};
  // The file has 8 bits a channel in each case: 16-bit pixels are widened and half floats
  // narrowed, and only the 32-bit and 64-bit formats bring an alpha channel.
  const Case cases[] = {
      {ZoBitmap::PIXEL_FORMAT_RGBA, 16, PNG_COLOR_TYPE_RGB, plain},
      {ZoBitmap::PIXEL_FORMAT_RGBA, 24, PNG_COLOR_TYPE_RGB, plain},
      {ZoBitmap::PIXEL_FORMAT_RGBA, 32, PNG_COLOR_TYPE_RGB_ALPHA, plain},
      {ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, PNG_COLOR_TYPE_RGB_ALPHA, plain},
      {ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 8, PNG_COLOR_TYPE_PALETTE, mapped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const ZoBitmap source = test::Gradient(c.format, c.bits, 5, 3);
    ASSERT_TRUE(source.Save(Target("a.png").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
    EXPECT_EQ(ChunkTypes(test::ReadBytes(Native("a.png"))), c.chunks);
    PngFile file;
    ASSERT_TRUE(ReadPng(Native("a.png"), file));
    EXPECT_EQ(file.width, 5u);
    EXPECT_EQ(file.height, 3u);
    EXPECT_EQ(file.depth, 8);
    EXPECT_EQ(file.colourType, c.colourType);
    EXPECT_EQ(file.bits.red, 8);
    EXPECT_EQ(file.bits.green, 8);
    EXPECT_EQ(file.bits.blue, 8);
    // Only an alpha channel has significant bits of its own in the chunk.
    if (c.colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
      EXPECT_EQ(file.bits.alpha, 8);
    }
    EXPECT_EQ(file.texts, kTexts);
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
      // The whole palette is written, although 15 pixels can use at most 15 of its entries.
      ASSERT_EQ(file.palette.size(), 256u);
      for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(file.palette[i].red, source.Palette[i].Red);
        EXPECT_EQ(file.palette[i].green, source.Palette[i].Green);
        EXPECT_EQ(file.palette[i].blue, source.Palette[i].Blue);
      }
    }
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        const png_byte* p = file.rows[y].data();
        if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
          // The index holds because a row of this 8-bit bitmap takes exactly its 5 bytes, with no
          // padding.
          ASSERT_EQ(p[x], source.Pixels[y * 5 + x]);
          continue;
        }
        const int n = c.colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
        // Pixel gives 8-bit channels for each source format, so one comparison serves the 16-bit
        // and half-float cases too.
        const RGBA expected = source.Pixel(x, y);
        ASSERT_EQ(p[n * x], expected.Red) << x << "," << y;
        ASSERT_EQ(p[n * x + 1], expected.Green) << x << "," << y;
        ASSERT_EQ(p[n * x + 2], expected.Blue) << x << "," << y;
        if (n == 4) {
          ASSERT_EQ(p[n * x + 3], expected.Alpha) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(SavePNG, PremultipliedColourIsDividedInTheFileOnly) {
  ZoBitmap source;
  ASSERT_TRUE(source.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 1));
  // Premultiplied, 200 at alpha 128 becomes about 100 (200 * 128 / 255), which the check against
  // 110 confirms before the save.
  source.Pixel(0, 0, RGBA(200, 100, 50, 128));
  source.Pixel(1, 0, RGBA(240, 120, 60, 255));
  ASSERT_TRUE(source.MultiplyColourByAlpha(1.0f));
  const RGBA premultiplied = source.Pixel(0, 0);
  ASSERT_LT(premultiplied.Red, 110);
  ASSERT_TRUE(source.SavePNG(Target("p.png").c_str()));
  // The save must leave the caller's bitmap as it was, both the flag and the stored colours.
  EXPECT_TRUE(source.UsesPremultipliedAlpha);
  EXPECT_EQ(source.Pixel(0, 0), premultiplied);
  PngFile file;
  ASSERT_TRUE(ReadPng(Native("p.png"), file));
  const png_byte* p = file.rows[0].data();
  // One step of a value stored at alpha 128 is worth about 2 after the division (255 / 128), hence
  // the tolerance; the opaque pixel below must be exact.
  EXPECT_NEAR(p[0], 200, 2);
  EXPECT_NEAR(p[1], 100, 2);
  EXPECT_NEAR(p[2], 50, 2);
  EXPECT_EQ(p[3], 128);
  EXPECT_EQ(std::vector<int>(p + 4, p + 8), (std::vector<int>{240, 120, 60, 255}));
}

TEST_F(SavePNG, LibraryErrorsComeBackAsFalse) {
  // Wider than libpng accepts: its error returns through the error return, with every
  // structure released (the sanitizer build checks for leaks).
  const ZoBitmap wide = test::Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 1000001, 1);
  // Makes sure that the false below comes from the save and not from a bitmap that was never
  // created.
  ASSERT_TRUE(wide.IsValid());
  EXPECT_FALSE(wide.SavePNG(Target("w.png").c_str()));
}

}  // namespace
}  // namespace picta
