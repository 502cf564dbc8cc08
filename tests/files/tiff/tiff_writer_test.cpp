/*
 * Checks the TIFF writer twice: once against libtiff and once against the bitmap's own loader. The
 * first test saves a small gradient, lists the tags by hand through TagNumbers, then has libtiff
 * read the fields and decode the strip for comparison with the source pixels. The second sends
 * pixels with awkward alpha through Save and Load and expects them back unchanged. Target and
 * Native name the same file, the first for the bitmap calls and the second for ReadBytes and
 * TIFFOpen.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/decoder_fixtures.h"
#include "support/writer_fixtures.h"

namespace picta {
namespace {

using RGBA = ZoBitmap::ZoRGBA;

// The tag numbers of the first directory of a little-endian classic TIFF, in file order.
std::vector<std::uint32_t> TagNumbers(const std::vector<std::uint8_t>& file) {
  // Low byte first. at() throws past the end, so a cut-off directory fails the test instead of
  // reading stray memory.
  const auto u16 = [&file](std::size_t at) { return std::uint32_t{file.at(at)} | file.at(at + 1) << 8; };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // The length is tested before the header bytes are indexed. A foreign header gives an empty
  // list, which cannot match the expected tags.
  if (file.size() < 8 || file[0] != 'I' || file[1] != 'I' || u16(2) != 42) return {};
  const std::size_t directory = u32(4);
  std::vector<std::uint32_t> tags;
  // Entries are 12 bytes long and follow a 2-byte count, each starting with its tag. With the
  // directory at 8, entry 2 is read at 8 + 2 + 24 = 34.
  for (std::uint32_t i = 0; i < u16(directory); ++i) tags.push_back(u16(directory + 2 + 12 * i));
  return tags;
}

using SaveTIFF = test::WriterTest;

TEST_F(SaveTIFF, TagsAndOneLzwStripOfStraightRgba) {
  const ZoBitmap source = test::Gradient(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 5, 3);
  ASSERT_TRUE(source.SaveTIFF(Target("a.tif").c_str()));
  // No ExtraSamples (338); strip offsets (273) and byte counts (279) come with the strip.
  EXPECT_EQ(TagNumbers(test::ReadBytes(Native("a.tif"))),
            (std::vector<std::uint32_t>{256, 257, 258, 259, 262, 266, 273, 277, 278, 279, 282, 283,
                                        284, 296}));
  // libtiff names the undeclared fourth sample in a warning.
  const TIFFErrorHandler warnings = TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(Native("a.tif").c_str(), "r");
  // The handler is global to libtiff, so the old one goes back before an assertion can leave the
  // test.
  TIFFSetWarningHandler(warnings);
  ASSERT_NE(tiff, nullptr);
  // Each tag in the type that libtiff hands it out as.
  const auto value = [tiff]<class T>(std::uint32_t tag, T) {
    // TIFFGetField writes through an untyped variadic pointer, so T must have exactly the width
    // libtiff stores for the tag. The second argument serves only to pick T.
    T got{};
    EXPECT_EQ(TIFFGetField(tiff, tag, &got), 1) << tag;
    return got;
  };
  EXPECT_EQ(value(TIFFTAG_IMAGEWIDTH, std::uint32_t{}), 5u);
  EXPECT_EQ(value(TIFFTAG_IMAGELENGTH, std::uint32_t{}), 3u);
  EXPECT_EQ(value(TIFFTAG_ROWSPERSTRIP, std::uint32_t{}), 3u);
  EXPECT_EQ(TIFFNumberOfStrips(tiff), 1u);
  struct Short {
    std::uint32_t tag;
    std::uint16_t expected;
  };
  for (const Short& s : {Short{TIFFTAG_BITSPERSAMPLE, 8}, Short{TIFFTAG_SAMPLESPERPIXEL, 4},
                         Short{TIFFTAG_COMPRESSION, COMPRESSION_LZW},
                         Short{TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB},
                         Short{TIFFTAG_FILLORDER, FILLORDER_MSB2LSB},
                         Short{TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG},
                         Short{TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH}}) {
    EXPECT_EQ(value(s.tag, std::uint16_t{}), s.expected) << s.tag;
  }
  EXPECT_EQ(value(TIFFTAG_XRESOLUTION, float{}), 150.0f);
  EXPECT_EQ(value(TIFFTAG_YRESOLUTION, float{}), 150.0f);
  // One strip holds all three rows: 5 x 3 pixels of 4 samples, 60 bytes.
  std::vector<std::uint8_t> strip(5 * 3 * 4);
  EXPECT_EQ(TIFFReadEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size())),
            static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
  for (std::int32_t i = 0; i < 15; ++i) {
    const RGBA p = source.Pixel(i % 5, i / 5);
    EXPECT_EQ(std::vector<int>(strip.begin() + 4 * i, strip.begin() + 4 * i + 4),
              (std::vector<int>{p.Red, p.Green, p.Blue, p.Alpha}))
        << "pixel " << i;
  }
}

TEST_F(SaveTIFF, RoundTripKeepsTheColourOfTransparentPixels) {
  ZoBitmap source;
  ASSERT_TRUE(source.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 3, 2));
  // Multiplying by alpha anywhere on the way would blacken the first and third pixels' colours,
  // and at alpha 1 would round 7, 8, 9 down to 0.
  const RGBA pixels[6] = {{200, 100, 50, 0}, {0, 0, 0, 0},        {255, 255, 255, 0},
                          {10, 20, 30, 255}, {90, 180, 45, 64}, {7, 8, 9, 1}};
  for (int i = 0; i < 6; ++i) source.Pixel(i % 3, i / 3, pixels[i]);
  // By extension: camera RAW comes first for tif and has no writer.
  ASSERT_TRUE(source.Save(Target("t.tif").c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false));
  ZoBitmap back;
  ASSERT_TRUE(back.Load(Target("t.tif").c_str(), false));
  ASSERT_EQ(back.Width, 3);
  ASSERT_EQ(back.Height, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.Pixel(i % 3, i / 3), pixels[i]) << "pixel " << i;
}

}  // namespace
}  // namespace picta
