/*
 * Decodes PNG, GIF, BMP and JPEG files through the decoder layer and compares status, size, format
 * and pixels. Many fixtures hold the same 4 x 2 pattern, so one table of expected pixels serves
 * them all in a parameterised test. Other tests write changed, cut or hand-built files to a
 * scratch folder and decode those, to reach stored row order, run-length codes and broken headers.
 * The last test calls the layer's lock functions directly, without the decoding helper.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/decoder_fixtures.h"
#include "support/peak_memory.h"
#include "support/scratch_folder.h"

namespace picta::test {
namespace {

using Pixel = std::vector<int>;  // B, G, R, A

// The pattern is kept as R, G, B, A and is reordered here to match decoded pixels. Without alpha
// the pixel counts as opaque, whatever the table says.
Pixel PatternPixel(int i, bool withAlpha) {
  const int* p = kPattern[i];
  return {p[2], p[1], p[0], withAlpha ? p[3] : 255};
}

// Says which pixels a file must give: the pattern with its alpha, the pattern made opaque, the
// opaque pattern with pixel 6 fully transparent, or none compared.
enum class Expect { Pattern, PatternOpaque, PatternBlackTransparent, SizeOnly };

// The alpha flag picks the format the layer must report: 32-bit ARGB if set, 24-bit RGB otherwise.
struct Case {
  const char* file;
  std::uint32_t width;
  std::uint32_t height;
  bool alpha;
  Expect pixels;
};

class DecodesFixture : public ::testing::TestWithParam<Case> {};

TEST_P(DecodesFixture, GivesSizeAlphaAndPixels) {
  const Case& c = GetParam();
  const Decoded d = DecodeWithLayer(DataPath(c.file));
  ASSERT_EQ(d.status, gdiplus::Ok);
  EXPECT_EQ(d.width, c.width);
  EXPECT_EQ(d.height, c.height);
  EXPECT_EQ(d.format, c.alpha ? gdiplus::PixelFormat32bppARGB : gdiplus::PixelFormat24bppRGB);
  // Stops here for files that do not hold the exact pattern; some of them have tests of their own
  // below.
  if (c.pixels == Expect::SizeOnly) return;
  for (int i = 0; i < 8; ++i) {
    Pixel expected = PatternPixel(i, c.pixels == Expect::Pattern);
    // Pixel 6 is column 2 of row 1, the black one.
    if (c.pixels == Expect::PatternBlackTransparent && i == 6) expected = {0, 0, 0, 0};
    const Pixel got = d.At(i % 4, i / 4);
    // The indexed writers keep colours exactly, but a transparent entry may keep any colour.
    if (expected[3] == 0) {
      EXPECT_EQ(got[3], 0) << "pixel " << i;
    } else {
      EXPECT_EQ(got, expected) << "pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesFixture,
    ::testing::Values(Case{"rgba_4x2.png", 4, 2, true, Expect::Pattern},
                      Case{"rgb_4x2.png", 4, 2, false, Expect::PatternOpaque},
                      Case{"palette_transparent.png", 4, 2, true, Expect::PatternBlackTransparent},
                      Case{"transparent.gif", 4, 2, true, Expect::PatternBlackTransparent},
                      Case{"bgr24.bmp", 4, 2, false, Expect::PatternOpaque},
                      Case{"core.bmp", 4, 2, false, Expect::PatternOpaque},
                      Case{"palette8.bmp", 4, 2, false, Expect::PatternOpaque},
                      Case{"rle8.bmp", 4, 2, false, Expect::PatternOpaque},
                      Case{"bitfields_alpha.bmp", 4, 2, true, Expect::Pattern},
                      Case{"rgb565.bmp", 4, 2, false, Expect::SizeOnly},
                      Case{"mono1.bmp", 4, 2, false, Expect::SizeOnly},
                      Case{"photo.jpg", 16, 16, false, Expect::SizeOnly},
                      Case{"interlaced.gif", 5, 9, false, Expect::SizeOnly}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so rgba_4x2.png becomes
      // rgba_4x2_png.
      std::string name = info.param.file;
      for (char& ch : name) {
        if (ch == '.') ch = '_';
      }
      return name;
    });

// A GIF of nine interlaced rows stores them as 0, 8, 4, 2, 6, 1, 3, 5, 7. A decoder that kept the
// stored order would differ from the plain file, and the gradient check makes sure that the plain
// file itself has rows that can be told apart.
TEST(GdiplusDecoding, InterlacedGifMatchesTheSameImageStoredInOrder) {
  const Decoded interlaced = DecodeWithLayer(DataPath("interlaced.gif"));
  const Decoded plain = DecodeWithLayer(DataPath("gradient_5x9.gif"));
  ASSERT_EQ(interlaced.status, gdiplus::Ok);
  ASSERT_EQ(plain.status, gdiplus::Ok);
  EXPECT_EQ(interlaced.bgra, plain.bgra);
  // Each row is one colour of a red-to-blue gradient.
  for (std::uint32_t y = 1; y < 9; ++y) EXPECT_GT(plain.At(0, y)[0], plain.At(0, y - 1)[0]);
}

TEST(GdiplusDecoding, SixteenBitFieldsScaleEachChannelToEightBits) {
  const Decoded d = DecodeWithLayer(DataPath("rgb565.bmp"));
  ASSERT_EQ(d.status, gdiplus::Ok);
  // As ImageMagick reads the file back.
  const int expected[8][3] = {{255, 0, 0},    {0, 255, 0},   {0, 0, 255}, {255, 255, 255},
                              {8, 16, 24},    {198, 97, 49}, {0, 0, 0},   {123, 125, 123}};
  // The values fit a field whose top bits are repeated below it: a 5-bit 24 gives 192 + 6 = 198,
  // and a 6-bit 24 gives 96 + 1 = 97.
  for (int i = 0; i < 8; ++i) {
    const int* rgb = expected[i];
    EXPECT_EQ(d.At(i % 4, i / 4), (Pixel{rgb[2], rgb[1], rgb[0], 255})) << "pixel " << i;
  }
}

TEST(GdiplusDecoding, AdobeCmykJpegComesOutAsRgb) {
  const Decoded cmyk = DecodeWithLayer(DataPath("cmyk.jpg"));
  const Decoded rgb = DecodeWithLayer(DataPath("photo.jpg"));
  ASSERT_EQ(cmyk.status, gdiplus::Ok);
  EXPECT_EQ(cmyk.format, gdiplus::PixelFormat24bppRGB);
  // Samples rows 0, 5, 10 and 15. JPEG is lossy and the two files went through different colour
  // conversions, so values may differ by up to 8.
  for (std::uint32_t y = 0; y < 16; y += 5) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(cmyk.At(3, y)[c], rgb.At(3, y)[c], 8) << y;
  }
}

TEST(GdiplusDecoding, SixteenBitGreyPngIsScaledToEightBitsPerChannel) {
  // Grey has to come back as three equal channels with an opaque alpha.
  const Decoded d = DecodeWithLayer(DataPath("grey16.png"));
  ASSERT_EQ(d.status, gdiplus::Ok);
  // As ImageMagick reads it at 8 bits.
  EXPECT_EQ(d.At(0, 0), (Pixel{54, 54, 54, 255}));
  EXPECT_EQ(d.At(1, 0), (Pixel{182, 182, 182, 255}));
  EXPECT_EQ(d.At(2, 0), (Pixel{18, 18, 18, 255}));
}

// The same pixels as bgr24.bmp stored top row first.
TEST(GdiplusDecoding, TopDownBmpKeepsItsRowOrder) {
  std::vector<std::uint8_t> bytes = ReadBytes(DataPath("bgr24.bmp"));
  // Bytes 22 to 25 of a BMP hold its height, and a negative height says that the top row is stored
  // first.
  const std::int32_t negative = -2;
  std::memcpy(&bytes[22], &negative, 4);
  // The pixels start at 54, after a 14-byte file header and a 40-byte info header. They are copied
  // first because the swap below would otherwise overwrite a row before reading it.
  std::vector<std::uint8_t> rows(bytes.begin() + 54, bytes.end());
  // A row is 4 pixels of 3 bytes, 12 in all and so without padding. The second stored row goes to
  // 54 and the first to 66.
  std::copy(rows.begin() + 12, rows.begin() + 24, bytes.begin() + 54);
  std::copy(rows.begin(), rows.begin() + 12, bytes.begin() + 66);
  const ScratchFolder folder;
  const std::string path = folder.Path("top_down.bmp");
  WriteBytes(path, bytes);
  const Decoded top = DecodeWithLayer(path);
  const Decoded bottom = DecodeWithLayer(DataPath("bgr24.bmp"));
  ASSERT_EQ(top.status, gdiplus::Ok);
  EXPECT_EQ(top.bgra, bottom.bgra);
  std::remove(path.c_str());
}

// A 4 x 2 RLE4 picture with runs, a delta, an absolute run and an early end of bitmap.
std::vector<std::uint8_t> Rle4Bmp() {
  // The header gives the pixel offset 54 + 64 = 118, the size 4 x 2, 4 bits per pixel, compression
  // 2 for RLE4 and 16 colours.
  std::vector<std::uint8_t> b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 16 * 4, 0, 0, 0,
                                 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 4, 0, 2, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    // Entry i is a grey of i * 16, so a decoded colour tells which index it came from: 80 is index
    // 5.
    const std::uint8_t v = static_cast<std::uint8_t>(i * 16);
    b.insert(b.end(), {v, v, v, 0});
  }
  // Bottom row: a run of 1, 2; a delta of one pixel; a run of 4; end of line.
  // Top row: an absolute run of 5, 6, 7; end of bitmap.
  b.insert(b.end(), {2, 0x12, 0, 2, 1, 0, 1, 0x40, 0, 0, 0, 3, 0x56, 0x70, 0, 1});
  return b;
}

TEST(GdiplusDecoding, Rle4RunsDeltasAndSkippedPixels) {
  const ScratchFolder folder;
  const std::string path = folder.Path("rle4.bmp");
  WriteBytes(path, Rle4Bmp());
  const Decoded d = DecodeWithLayer(path);
  std::remove(path.c_str());
  ASSERT_EQ(d.status, gdiplus::Ok);
  // Skipped pixels stay transparent, so the image reports alpha.
  EXPECT_EQ(d.format, gdiplus::PixelFormat32bppARGB);
  const auto grey = [](int level) { return Pixel{level * 16, level * 16, level * 16, 255}; };
  const Pixel skipped{0, 0, 0, 0};
  // The first row in the data is the bottom one, so its pixels are found at y = 1.
  EXPECT_EQ(d.At(0, 1), grey(1));
  EXPECT_EQ(d.At(1, 1), grey(2));
  EXPECT_EQ(d.At(2, 1), skipped);
  EXPECT_EQ(d.At(3, 1), grey(4));
  EXPECT_EQ(d.At(0, 0), grey(5));
  EXPECT_EQ(d.At(1, 0), grey(6));
  EXPECT_EQ(d.At(2, 0), grey(7));
  EXPECT_EQ(d.At(3, 0), skipped);
}

TEST(GdiplusDecoding, TruncatedFilesFail) {
  for (const char* name : {"truncated.png", "truncated.jpg", "truncated.gif", "truncated.bmp"}) {
    // The exact status matters: the format was recognised and decoding then failed, which is not
    // the same as UnknownImageFormat.
    EXPECT_EQ(DecodeWithLayer(DataPath(name)).status, gdiplus::GenericError) << name;
  }
}

// Found by fuzzing: small files whose headers ask for gigabytes. A decoder that took the
// memory and gave it back before failing would still raise the peak.
TEST(GdiplusDecoding, TinyFilesDeclaringHugeImagesFail) {
  for (const char* name : {"huge_canvas.gif", "huge_ihdr.png", "huge_sof.jpg", "png_huge_chunk.png",
                           "png_chunk_header_at_end.png"}) {
    // A peak never goes down, so it is read again before each file, and a file answers only for
    // the rise it causes itself.
    const std::uint64_t peak = picta::test::PeakVirtualBytes();
    EXPECT_NE(DecodeWithLayer(DataPath(name)).status, gdiplus::Ok) << name;
    EXPECT_LT(picta::test::PeakVirtualBytes(), peak + picta::test::kSmallFileMemory) << name;
  }
}

TEST(GdiplusDecoding, MissingUnknownAndNonRegularFilesFail) {
  EXPECT_EQ(DecodeWithLayer(DataPath("no_such_file.png")).status, gdiplus::FileNotFound);
  // This file exists but holds a colour profile, so it must be told apart from a missing one.
  EXPECT_EQ(DecodeWithLayer(DataPath("wide_gamut.icc")).status, gdiplus::UnknownImageFormat);
  EXPECT_NE(DecodeWithLayer(PICTA_TEST_DATA).status, gdiplus::Ok);
}

// Every prefix of every fixture either decodes to the full size or fails; none may read
// outside what it was given (the sanitizer build checks that).
TEST(GdiplusDecoding, EveryPrefixDecodesOrFailsCleanly) {
  const ScratchFolder folder;
  const std::string path = folder.Path("prefix");
  for (const char* name : {"rgba_4x2.png", "palette_transparent.png", "interlaced.gif",
                           "transparent.gif", "bgr24.bmp", "core.bmp", "palette8.bmp",
                           "rle8.bmp", "bitfields_alpha.bmp", "rgb565.bmp", "photo.jpg",
                           "exif_tags.jpg", "wide_gamut_two_chunks.jpg", "cmyk.jpg", "grey16.png"}) {
    const std::vector<std::uint8_t> whole = ReadBytes(DataPath(name));
    const Decoded full = DecodeWithLayer(DataPath(name));
    // Starts with an empty file and stops one byte short of the whole. Either outcome is accepted,
    // since a cut may remove only bytes the decoder can do without, but a picture that does decode
    // must not have a smaller size.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      WriteBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + n));
      const Decoded d = DecodeWithLayer(path);
      if (d.status == gdiplus::Ok) {
        EXPECT_EQ(d.width, full.width) << name << " cut at " << n;
        EXPECT_EQ(d.height, full.height) << name << " cut at " << n;
      }
    }
  }
  std::remove(path.c_str());
}

struct Hostile {
  const char* what;
  std::vector<std::uint8_t> bytes;
};

// Info-header BMPs: 40-byte header, then whatever the case adds.
std::vector<std::uint8_t> InfoBmp(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                  std::uint32_t compression, std::uint32_t colours,
                                  std::uint32_t offset) {
  // Starts from zeros and fills in the fields a case varies, at their fixed places: pixel offset
  // at 10, header size at 14, width at 18, height at 22, planes at 26, bits at 28, compression at
  // 30 and colours at 46. Copying the integers as they lie in memory gives the right bytes on a
  // little-endian machine.
  std::vector<std::uint8_t> b(54, 0);
  b[0] = 'B', b[1] = 'M';
  std::memcpy(&b[10], &offset, 4);
  const std::uint32_t size = 40;
  std::memcpy(&b[14], &size, 4);
  std::memcpy(&b[18], &width, 4);
  std::memcpy(&b[22], &height, 4);
  b[26] = 1;
  std::memcpy(&b[28], &bits, 2);
  std::memcpy(&b[30], &compression, 4);
  std::memcpy(&b[46], &colours, 4);
  return b;
}

TEST(GdiplusDecoding, HostileBmpHeadersFail) {
  // The first picture would need 10.8 billion bytes, more than 32 bits can count, and INT32_MIN
  // has no positive counterpart in 32 bits. The palette case promises 256 entries of 4 bytes in a
  // file that ends at byte 54.
  std::vector<Hostile> cases = {
      {"huge size, no pixels", InfoBmp(60000, 60000, 24, 0, 0, 54)},
      {"height of INT32_MIN", InfoBmp(1, INT32_MIN, 24, 0, 0, 54)},
      {"zero width", InfoBmp(0, 1, 24, 0, 0, 54)},
      {"pixel offset past the end", InfoBmp(1, 1, 24, 0, 0, 0x7FFFFFFF)},
      {"palette past the end", InfoBmp(1, 1, 8, 0, 256, 54)},
      {"RLE8 with 24 bits", InfoBmp(1, 1, 24, 1, 0, 54)},
      {"unknown compression", InfoBmp(1, 1, 24, 9, 0, 54)},
      {"3 bits per pixel", InfoBmp(1, 1, 3, 0, 0, 54)},
      {"RLE8 without data", InfoBmp(1000, 1000, 8, 1, 1, 58)},
  };
  // Gives the RLE8 case its one palette entry, so that its pixel offset 58 is exactly the end of
  // the file. This must run before anything is pushed, while that case is still the last.
  cases.back().bytes.insert(cases.back().bytes.end(), {0, 0, 0, 0});
  std::vector<std::uint8_t> header_too_long = InfoBmp(1, 1, 24, 0, 0, 54);
  // Raises the header size from 40 to 65535.
  header_too_long[14] = 0xFF, header_too_long[15] = 0xFF;
  cases.push_back({"header longer than the file", header_too_long});
  // Compression 3 puts three 4-byte channel masks after the header, so the pixels start at 54 + 12
  // = 66.
  std::vector<std::uint8_t> wide_mask = InfoBmp(1, 1, 16, 3, 0, 66);
  // The first mask covers bits 14 to 18, but a 16-bit pixel ends at bit 15.
  for (std::uint32_t mask : {0x7C000u, 0x3E0u, 0x1Fu}) {
    wide_mask.insert(wide_mask.end(), reinterpret_cast<std::uint8_t*>(&mask),
                     reinterpret_cast<std::uint8_t*>(&mask) + 4);
  }
  // One 2-byte pixel padded to a 4-byte row, so the data is complete and the mask is what must be
  // refused.
  wide_mask.insert(wide_mask.end(), {0, 0, 0, 0});
  cases.push_back({"16-bit mask wider than the pixel", wide_mask});

  const ScratchFolder folder;
  const std::string path = folder.Path("hostile.bmp");
  for (const Hostile& c : cases) {
    WriteBytes(path, c.bytes);
    EXPECT_NE(DecodeWithLayer(path).status, gdiplus::Ok) << c.what;
  }
  std::remove(path.c_str());
}

TEST(GdiplusDecoding, LockBitsRefusesWhatItDoesNotProvide) {
  StartDecoder();
  gdiplus::Image* image = nullptr;
  ASSERT_EQ(gdiplus::CreateBitmapFromFile(DataPath("rgba_4x2.png").c_str(), &image), gdiplus::Ok);
  std::vector<std::uint8_t> buffer(64, 0xEE);
  gdiplus::BitmapData data;
  data.Scan0 = buffer.data();
  data.Stride = 16;
  // Here the layer writes into memory the caller supplies through Scan0 and Stride.
  const std::uint32_t mode = gdiplus::ImageLockModeRead | gdiplus::ImageLockModeUserInputBuf;
  const gdiplus::Rect all{0, 0, 4, 2};
  const gdiplus::Rect outside{1, 0, 4, 2};
  // The four refused calls differ from a valid one in a single point: no caller buffer in the
  // mode, a 24-bit format, a rectangle reaching column 5 of 4, and a stride of 8 where a row needs
  // 16.
  EXPECT_EQ(gdiplus::BitmapLockBits(image, &all, gdiplus::ImageLockModeRead,
                                    gdiplus::PixelFormat32bppARGB, &data),
            gdiplus::InvalidParameter);
  EXPECT_EQ(gdiplus::BitmapLockBits(image, &all, mode, gdiplus::PixelFormat24bppRGB, &data),
            gdiplus::InvalidParameter);
  EXPECT_EQ(gdiplus::BitmapLockBits(image, &outside, mode, gdiplus::PixelFormat32bppARGB, &data),
            gdiplus::InvalidParameter);
  data.Stride = 8;
  EXPECT_EQ(gdiplus::BitmapLockBits(image, &all, mode, gdiplus::PixelFormat32bppARGB, &data),
            gdiplus::InvalidParameter);
  // A refused lock must not have touched the buffer.
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(64, 0xEE));

  // A wider stride leaves the gap between rows alone.
  data.Stride = 20;
  // Two pixels fill 8 bytes of a row, so bytes 8 to 19 are the gap and the second row starts at
  // 20.
  const gdiplus::Rect right{2, 0, 2, 2};
  ASSERT_EQ(gdiplus::BitmapLockBits(image, &right, mode, gdiplus::PixelFormat32bppARGB, &data),
            gdiplus::Ok);
  // The lock above is still open, so the same request is now refused for the image's state and not
  // for its arguments.
  EXPECT_EQ(gdiplus::BitmapLockBits(image, &right, mode, gdiplus::PixelFormat32bppARGB, &data),
            gdiplus::WrongState);
  EXPECT_EQ(gdiplus::BitmapUnlockBits(image, &data), gdiplus::Ok);
  EXPECT_EQ(buffer[3], 0);     // pixel (2, 0) is fully transparent
  EXPECT_EQ(buffer[4], 255);   // pixel (3, 0) is white
  EXPECT_EQ(buffer[8], 0xEE);  // the gap
  // Pixels (2, 1) and (3, 1): opaque black, then opaque mid grey.
  EXPECT_EQ((std::vector<std::uint8_t>(buffer.begin() + 20, buffer.begin() + 28)),
            (std::vector<std::uint8_t>{0, 0, 0, 255, 128, 128, 128, 255}));
  gdiplus::DisposeImage(image);
}

}  // namespace
}  // namespace picta::test
