/*
 * Converts bitmaps to DXT1, DXT3 and DXT5 and back through ZoBitmap::Convert, and checks
 * ZoBitmap's move assignment. Results are judged by decoding to RGBA and measuring the error, or
 * by comparing raw blocks with those of squish or of another thread limit. Convert works in place,
 * so tests that need the source afterwards convert a copy. The thread limit is shared by the whole
 * process: CompressedWith changes it and the fixture puts it back.
 */
#include <gtest/gtest.h>

#include <squish.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/conversion_fixtures.h"
#include <picta/image/bitmap.h>

namespace picta::test {
namespace {

constexpr auto RGBA = ZoBitmap::PIXEL_FORMAT_RGBA;

// Restores the process-wide thread limit however a test ends.
class DxtTest : public ::testing::Test {
 protected:
  // CompressedWith leaves its last limit in force, so without this the 3 it sets at the end of the
  // thread test would carry over into later tests.
  void TearDown() override { ZoBitmap::MaxThreads(16, false); }
};

// Both figures are in steps of an 8-bit channel: 0 is an exact match, 255 the largest possible
// difference.
struct Error {
  double colour;  // root mean square over red, green and blue
  double alpha;   // root mean square
};

// Walks the original's size, so the decoded bitmap must be at least as large. A single pixel that
// is off by 3 in red alone gives a colour error of sqrt(9 / 3) = 1.73.
Error DecodedError(const ZoBitmap& original, const ZoBitmap& decoded) {
  double colour = 0.0, alpha = 0.0;
  for (std::int32_t y = 0; y < original.Height; ++y) {
    for (std::int32_t x = 0; x < original.Width; ++x) {
      const ZoRGBA a = original.Pixel(x, y), b = decoded.Pixel(x, y);
      const auto square = [](int d) { return static_cast<double>(d * d); };
      colour += square(a.Red - b.Red) + square(a.Green - b.Green) + square(a.Blue - b.Blue);
      alpha += square(a.Alpha - b.Alpha);
    }
  }
  // The cast comes first so that the product is formed in double and cannot overflow 32 bits.
  const double n = static_cast<double>(original.Width) * original.Height;
  return {std::sqrt(colour / (3 * n)), std::sqrt(alpha / n)};
}

// The limits are exclusive upper bounds on what DecodedError returns.
struct RoundTrip {
  ZoBitmap::ZoPixelFormat format;
  ZoBitmap::ZoConversionQuality quality;
  double colourLimit;
  double alphaLimit;
};

TEST_F(DxtTest, RoundTripsStayCloseToTheSource) {
  // DXT3 keeps alpha in 4 bits, in steps of 17, so rounding evenly spread values alone costs about
  // 17 / sqrt(12) = 4.9, hence its limit of 5.5. DXT5 interpolates between two 8-bit end points in
  // each block and is held to 1.
  const RoundTrip cases[] = {
      {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::QUALITY_LOW, 4.5, 0.5},
      {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::QUALITY_MEDIUM, 3.5, 0.5},
      {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::QUALITY_HIGH, 3.5, 0.5},
      {ZoBitmap::PIXEL_FORMAT_DXT3, ZoBitmap::QUALITY_MEDIUM, 3.5, 5.5},
      {ZoBitmap::PIXEL_FORMAT_DXT5, ZoBitmap::QUALITY_LOW, 4.5, 1.0},
      {ZoBitmap::PIXEL_FORMAT_DXT5, ZoBitmap::QUALITY_HIGH, 3.5, 1.0},
  };
  const ZoBitmap ramp = MakeGradient(64, 64);
  // DXT1 makes every pixel below half opacity transparent black.
  ZoBitmap opaque(ramp);
  for (std::int32_t i = 0; i < 64 * 64; ++i) opaque.Pixels[i * 4 + 3] = 255;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", quality " << c.quality);
    // Bound by reference, not copied, because the address is compared below.
    const ZoBitmap& source = c.format == ZoBitmap::PIXEL_FORMAT_DXT1 ? opaque : ramp;
    ZoBitmap bitmap(source);
    ASSERT_TRUE(bitmap.Convert(c.quality, c.format));
    EXPECT_EQ(bitmap.PixelFormatDescriptor.Format, c.format);
    // 64 x 64 pixels are 16 x 16 = 256 blocks, of 8 bytes in DXT1 and 16 in the other two.
    EXPECT_EQ(bitmap.NumPixelBytes(), c.format == ZoBitmap::PIXEL_FORMAT_DXT1 ? 2048 : 4096);
    // Which source was chosen doubles as the expected answer: the ramp has transparency, its
    // opaque copy has none.
    EXPECT_EQ(bitmap.UsesAlpha, &source == &ramp);
    ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
    const Error error = DecodedError(source, bitmap);
    EXPECT_LT(error.colour, c.colourLimit);
    EXPECT_LT(error.alpha, c.alphaLimit);
  }
}

TEST_F(DxtTest, DecodesBlocksInChannelOrder) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 4, 4));
  // Colour 0 pure red (RGB 565), colour 1 pure blue, every index 1.
  const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
  // The end points are little-endian words: 00 F8 is 0xF800 and 1F 00 is 0x001F. 0x55 is the bit
  // pair 01 four times, so the last four bytes give all 16 pixels index 1.
  std::memcpy(bitmap.Pixels, block, sizeof block);
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA, 24));
  for (std::int32_t i = 0; i < 16; ++i) {
    // With red and blue exchanged, or the two end points swapped, this would read (255, 0, 0).
    EXPECT_EQ(bitmap.Pixel(i % 4, i / 4), ZoRGBA(0, 0, 255, 255));
  }
}

TEST_F(DxtTest, OpaqueSourceReplacesTheRecord) {
  ZoBitmap bitmap = MakeRgba(100, 100, [](std::int32_t x, std::int32_t y) {
    return ZoRGBA(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255);
  });
  // These three values differ from the ones expected after the conversion, so the checks can tell
  // a fresh record from one carried over.
  bitmap.EXIFProperties().Orientation = 6;
  bitmap.LoadedUsingAlpha = true;
  bitmap.ExposurePoint = 2.0f;
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_MEDIUM, ZoBitmap::PIXEL_FORMAT_DXT5));
  EXPECT_EQ(bitmap.Width, 100);
  EXPECT_EQ(bitmap.Height, 100);
  // 25 x 25 blocks of 16 bytes, which is one byte per pixel and so 8 bits. 100 is a multiple of 4,
  // so the size stays.
  EXPECT_EQ(bitmap.NumPixelBytes(), 10000);
  EXPECT_EQ(bitmap.PixelFormatDescriptor.BitsPerPixel, 8);
  EXPECT_FALSE(bitmap.UsesAlpha);
  EXPECT_FALSE(bitmap.LoadedUsingAlpha);
  EXPECT_EQ(bitmap.ExposurePoint, 0.5f);
  EXPECT_EQ(bitmap.EXIFProperties().Orientation, 1);
}

TEST_F(DxtTest, TransparentPaletteEntriesKeepAlpha) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 8, 8));
  bitmap.Palette[0] = ZoRGBA(200, 100, 50, 255);
  bitmap.Palette[1] = ZoRGBA(0, 0, 0, 0);
  // Rows 0 to 3 get entry 0 and rows 4 to 7 entry 1. The change falls on a block edge, so no block
  // mixes the two colours.
  for (std::int32_t i = 0; i < 64; ++i) bitmap.Pixels[i] = static_cast<std::uint8_t>(i / 32);
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_DXT3));
  EXPECT_TRUE(bitmap.UsesAlpha);
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  const ZoRGBA colour = bitmap.Pixel(0, 0);
  // Colour end points have 5 or 6 bits: red 200 is nearest to 24 of 31, which expands to 198, so a
  // few steps are allowed. Alpha 255 and 0 are exact in 4 bits and are compared exactly.
  EXPECT_NEAR(colour.Red, 200, 4);
  EXPECT_NEAR(colour.Green, 100, 4);
  EXPECT_NEAR(colour.Blue, 50, 4);
  EXPECT_EQ(colour.Alpha, 255);
  EXPECT_EQ(bitmap.Pixel(7, 7).Alpha, 0);
}

// Alpha use is the source's own: a narrow alpha channel at its top reads back below 255, and
// an HDR alpha just below 1 becomes 255 in bytes.
TEST_F(DxtTest, AlphaUseIsMeasuredOnTheSource) {
  const struct {
    const char* name;
    ZoBitmap::ZoPixelFormat format;
    std::int32_t bits;
    // Bit masks in the 16-bit rows, where 0x8000 is a single alpha bit and 0xF000 four of them;
    // channel indices in the HDR rows.
    std::uint32_t red, green, blue, alpha;
    // 0.999 * 255 is 254.7, which rounds to 255, so a check made after the step to bytes would
    // call that row opaque.
    float sourceAlpha;
    bool usesAlpha;
  } cases[] = {
      {"opaque 1555", RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 1.0f, false},
      {"transparent 1555", RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 0.0f, true},
      {"opaque 4444", RGBA, 16, 0xF00, 0xF0, 0xF, 0xF000, 1.0f, false},
      {"half 4444", RGBA, 16, 0xF00, 0xF0, 0xF, 0xF000, 0.5f, true},
      {"hdr 0.999", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 1, 0, 3, 0.999f, true},
      {"opaque hdr", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 1, 0, 3, 1.0f, false},
  };
  for (const auto& c : cases) {
    for (auto target : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT5}) {
      SCOPED_TRACE(testing::Message() << c.name << ", format " << target);
      ZoBitmap bitmap;
      ASSERT_TRUE(bitmap.Create(c.format, c.bits, 8, 8, c.red, c.green, c.blue, c.alpha));
      for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
          bitmap.PixelHDR(x, y, ZoRGBAHDR(0.25f, 0.5f, 0.75f, c.sourceAlpha));
        }
      }
      ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_LOW, target));
      EXPECT_EQ(bitmap.UsesAlpha, c.usesAlpha);
    }
  }
}

TEST_F(DxtTest, HdrSourceIsToneMappedOnTheWay) {
  ZoBitmap bitmap = MakeHdr(8, 8, [](std::int32_t, std::int32_t) {
    return ZoRGBAHDR(4.0f, 4.0f, 4.0f, 1.0f);
  });
  // The grey of 4.0 equals the exposure point and so belongs in the middle of the byte range, near
  // 127. Merely clamped to 1 it would read 255.
  bitmap.ExposurePoint = 4.0f;
  bitmap.ExposureRange = 8.0f;
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_DXT1));
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  const ZoRGBA grey = bitmap.Pixel(3, 3);
  EXPECT_NEAR(grey.Red, 127, 2);
  EXPECT_NEAR(grey.Green, 127, 2);
}

// Works on a copy, so one source can serve several calls. The limit it sets stays in force after
// it returns.
std::vector<std::uint8_t> CompressedWith(std::uint32_t threads, const ZoBitmap& source,
                                          ZoBitmap::ZoPixelFormat format) {
  ZoBitmap::MaxThreads(threads, false);
  ZoBitmap bitmap(source);
  // An ASSERT macro returns without a value and would not compile in this function, so a failure
  // is recorded and the run goes on.
  EXPECT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_MEDIUM, format));
  return BlockBytes(bitmap);
}

// Noisy colours with some structure, on which every fit and metric gives other blocks.
ZoBitmap NoisyColours(std::int32_t width, std::int32_t height) {
  std::mt19937 random(7);
  return MakeRgba(width, height, [&](std::int32_t x, std::int32_t y) {
    // The sum may pass 255 and wraps: at x = 19 the base is 171, and with noise of 95 the 266
    // becomes 10.
    const auto noise = [&](int base) { return static_cast<std::uint8_t>((base + random() % 96) & 0xFF); };
    // A base of 160 keeps alpha between 160 and 255, above half opacity, so DXT1 does not blank
    // any of these pixels.
    return ZoRGBA(noise(x * 9), noise(y * 7), noise((x + y) * 5), noise(160));
  });
}

// squish called directly on the bitmap's colours, in its own byte order.
std::vector<std::uint8_t> SquishBlocks(const ZoBitmap& source, int flags, float* metric) {
  std::vector<std::uint8_t> rgba;
  for (std::int32_t y = 0; y < source.Height; ++y) {
    for (std::int32_t x = 0; x < source.Width; ++x) {
      const ZoRGBA c = source.Pixel(x, y);
      rgba.insert(rgba.end(), {c.Red, c.Green, c.Blue, c.Alpha});
    }
  }
  // For 20 x 12 pixels that is 5 x 3 = 15 blocks: 120 bytes in DXT1, 240 in DXT3 and DXT5.
  std::vector<std::uint8_t> blocks(static_cast<std::size_t>(
      squish::GetStorageRequirements(source.Width, source.Height, flags)));
  // A null metric makes squish weigh the three colour channels equally.
  squish::CompressImage(rgba.data(), source.Width, source.Height, blocks.data(), flags, metric);
  return blocks;
}

// Low, medium and high quality are range fit, cluster fit and iterative cluster fit, always
// with the perceptual weights; the blocks must be squish's own for those flags.
TEST_F(DxtTest, EachQualityIsTheFitItStandsFor) {
  const struct {
    ZoBitmap::ZoConversionQuality quality;
    int fit;
  } qualities[] = {{ZoBitmap::QUALITY_LOW, squish::kColourRangeFit},
                   {ZoBitmap::QUALITY_MEDIUM, squish::kColourClusterFit},
                   {ZoBitmap::QUALITY_HIGH, squish::kColourIterativeClusterFit}};
  const struct {
    ZoBitmap::ZoPixelFormat format;
    int method;
  } formats[] = {{ZoBitmap::PIXEL_FORMAT_DXT1, squish::kDxt1},
                 {ZoBitmap::PIXEL_FORMAT_DXT3, squish::kDxt3},
                 {ZoBitmap::PIXEL_FORMAT_DXT5, squish::kDxt5}};
  // Not const, because SquishBlocks takes a pointer to plain float.
  float perceptual[3] = {0.2126f, 0.7152f, 0.0722f};
  // Below 64 rows in one piece, from 64 rows on in slices.
  for (const std::int32_t height : {12, 64}) {
    const ZoBitmap source = NoisyColours(20, height);
    for (const auto& [format, method] : formats) {
      // Started afresh for each format, since only the fits within one format need telling apart.
      std::vector<std::vector<std::uint8_t>> seen;
      for (const auto& [quality, fit] : qualities) {
        SCOPED_TRACE(testing::Message() << height << " rows, format " << format << ", quality "
                                        << quality);
        const std::vector<std::uint8_t> expected = SquishBlocks(source, method | fit, perceptual);
        // The image must tell the fits and the metrics apart, or this proves nothing.
        for (const auto& other : seen) ASSERT_NE(expected, other);
        ASSERT_NE(expected, SquishBlocks(source, method | fit, nullptr));
        seen.push_back(expected);

        ZoBitmap bitmap(source);
        ASSERT_TRUE(bitmap.Convert(quality, format));
        // Has to stop the test on a mismatch: the comparison below reads as many bytes from Pixels
        // as squish produced.
        ASSERT_EQ(bitmap.NumPixelBytes(), static_cast<std::int64_t>(expected.size()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bitmap.Pixels));
      }
    }
  }
}

TEST_F(DxtTest, BlocksDoNotDependOnTheThreads) {
  // 60 rows run on the calling thread, 64 and more in slices of whole block rows; 63 rows
  // become 64.
  for (std::int32_t height : {60, 63, 64, 68, 200}) {
    SCOPED_TRACE(height);
    const ZoBitmap source = MakeGradient(256, height);
    for (auto format : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT5}) {
      // The result under a limit of one thread is the reference for the other two limits.
      const std::vector<std::uint8_t> one = CompressedWith(1, source, format);
      EXPECT_EQ(CompressedWith(16, source, format), one);
      EXPECT_EQ(CompressedWith(3, source, format), one);
    }
  }
}

TEST_F(DxtTest, ResizesToWholeBlocksFirst) {
  ZoBitmap bitmap = MakeRgba(10, 6, [](std::int32_t x, std::int32_t) {
    return ZoRGBA(static_cast<std::uint8_t>(x * 20), 80, 160, 255);
  });
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_DXT1));
  // Each side goes up to the next multiple of 4, 10 to 12 and 6 to 8. That makes 3 x 2 blocks of 8
  // bytes, 48 in all.
  EXPECT_EQ(bitmap.Width, 12);
  EXPECT_EQ(bitmap.Height, 8);
  EXPECT_EQ(bitmap.NumPixelBytes(), 48);
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  // Red rises from left to right in the source, and blue is constant, so neither resizing nor
  // compression may turn the one round or shift the other.
  EXPECT_LT(bitmap.Pixel(0, 0).Red, bitmap.Pixel(11, 7).Red);
  EXPECT_NEAR(bitmap.Pixel(5, 4).Blue, 160, 8);
}

TEST_F(DxtTest, DecodingWithoutAllBlocksIsRefused) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  // Width is changed by hand after Create. At 4 bits per pixel 6 x 8 comes to 24 bytes, while two
  // rows of two blocks take 32.
  bitmap.Width = 6;  // a block of 24 bytes cannot hold the two blocks of a row
  EXPECT_FALSE(bitmap.Convert(ZoBitmap::QUALITY_HIGH, RGBA));
  EXPECT_EQ(bitmap.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_DXT1);
}

TEST(BitmapMove, TakesOverTheBlocksAndTheRecord) {
  ZoBitmap source;
  ASSERT_TRUE(source.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 4, 2));
  source.ExposureRange = 3.0f;
  // Noted before the move, to prove that the memory itself is handed over and not copied.
  const std::uint8_t* pixels = source.Pixels;
  const ZoRGBA* palette = source.Palette;
  // The target already has pixels of its own, so the assignment has to replace them.
  ZoBitmap target = MakeRgba(2, 2, [](std::int32_t, std::int32_t) { return ZoRGBA(); });
  target = std::move(source);
  EXPECT_EQ(target.Pixels, pixels);
  EXPECT_EQ(target.Palette, palette);
  EXPECT_EQ(target.Width, 4);
  EXPECT_EQ(target.ExposureRange, 3.0f);
  // The source is read after the move on purpose: it must be left empty, so that only the target
  // still refers to the blocks.
  EXPECT_EQ(source.Pixels, nullptr);
  EXPECT_EQ(source.Palette, nullptr);
  EXPECT_EQ(source.Width, 0);
}

}  // namespace
}  // namespace picta::test
