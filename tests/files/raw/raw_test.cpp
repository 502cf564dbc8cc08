// Camera RAW development and previews, on the small DNG files of tests/data/raw.
#include <gtest/gtest.h>
#include <half.h>
#include <omp.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/files/raw/raw_image.h>
#include <picta/files/raw/raw_threads.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/processors.h>
#include "support/decoder_fixtures.h"
#include "support/fixtures.h"
#include "support/scratch_folder.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::FixturePath;
using test::WidePath;

std::u16string Raw(const std::string& name) { return WidePath(FixturePath("raw/" + name)); }

// LibRaw's own rendering of the developed image (16-bit samples, `colours` per pixel, turned as
// the camera says), with the given settings.
struct Reference {
  // The sizes stay 0 when LibRaw makes no image, so a caller's size check fails before At is used.
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t colours = 0;
  std::vector<std::uint16_t> samples;

  // The temporary holding the file's bytes lives until the delegated constructor returns, which is
  // long enough because the samples are copied out there.
  explicit Reference(const std::string& name,
                     const ZoBitmap::ZoRawDevelopment& settings = ZoBitmap::ZoRawDevelopment())
      : Reference(test::ReadFixture("raw/" + name), settings) {}

  // Runs LibRaw's own sequence: open, unpack, set the parameters, process, make the image. The
  // checks are EXPECT because gtest's ASSERT macros return from the function, which a constructor
  // does not allow.
  Reference(const std::vector<std::uint8_t>& file, const ZoBitmap::ZoRawDevelopment& settings) {
    auto decoder = std::make_unique<LibRaw>();
    // LibRaw reads from this buffer without copying it, so the file must stay alive until unpack
    // is done.
    EXPECT_EQ(decoder->open_buffer(const_cast<std::uint8_t*>(file.data()), file.size()), 0);
    EXPECT_EQ(decoder->unpack(), 0);
    // Must come before dcraw_process, which is the step that applies these parameters.
    SetOutputParameters(settings, decoder->imgdata.params);
    EXPECT_EQ(decoder->dcraw_process(), 0);
    int error = 0;
    libraw_processed_image_t* image = decoder->dcraw_make_mem_image(&error);
    if (image == nullptr) return;
    width = image->width;
    height = image->height;
    colours = image->colors;
    // The image data is declared as bytes; reading it as 16-bit samples is right because
    // SetOutputParameters asks for 16 bits per sample.
    const auto* data = reinterpret_cast<const std::uint16_t*>(image->data);
    samples.assign(data, data + std::size_t{image->width} * image->height * image->colors);
    // The image was allocated by LibRaw and has to be released by it.
    LibRaw::dcraw_clear_mem(image);
  }

  // Red, green, blue and alpha of pixel (x, y), as the bitmap should hold them.
  std::array<std::uint16_t, 4> At(std::int32_t x, std::int32_t y) const {
    // The samples are interleaved without row padding: in an image 24 wide with 3 colours, pixel
    // (2, 1) starts at (24 + 2) * 3 = 78. The index is computed as size_t so that a large image
    // cannot overflow it.
    const std::uint16_t* p = &samples[(std::size_t(y) * width + x) * colours];
    if (colours == 1) return {p[0], p[0], p[0], 0xFFFF};
    return {p[0], p[1], p[2], colours == 4 ? p[3] : std::uint16_t(0xFFFF)};
  }
};

// Loads the file through the bitmap and through LibRaw with the same settings and compares each
// channel of each pixel. The ASSERTs end only this helper, not the test that called it.
void ExpectMatchesReference(const std::string& name, const ZoBitmap::ZoRawDevelopment& settings =
                                                         ZoBitmap::ZoRawDevelopment()) {
  ZoBitmap bitmap;
  // The settings belong to the bitmap and must be in place before the load that uses them.
  bitmap.RawDevelopment(settings);
  ASSERT_TRUE(bitmap.LoadRAW(Raw(name).c_str(), false)) << name;
  EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64)) << name;
  const Reference reference(name, settings);
  ASSERT_EQ(bitmap.Width, reference.width) << name;
  ASSERT_EQ(bitmap.Height, reference.height) << name;
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      const ZoBitmap::ZoRGBAHDR c = bitmap.PixelHDR(x, y);
      const std::array<std::uint16_t, 4> r = reference.At(x, y);
      // Half floats of value / 65536: 11 significant bits; an opaque pixel's alpha is 1.
      const auto expected = [&r](int i) {
        return i == 3 && r[3] == 0xFFFF ? 1.0f : r[i] / 65536.0f;
      };
      const float got[4] = {c.Red, c.Green, c.Blue, c.Alpha};
      for (int i = 0; i < 4; ++i) {
        // Rounding to 11 significant bits is off by at most 1/2048 of the value, so 1/1024 leaves
        // room: about 0.0005 at 0.5. The small constant keeps the tolerance above zero for black.
        EXPECT_NEAR(got[i], expected(i), expected(i) / 1024 + 1e-7f)
            << name << " " << x << "," << y << " channel " << i;
        EXPECT_GE(got[i], 0.0f);
        EXPECT_LE(got[i], 1.0f);  // 65535 / 65536 rounds to 1 in half precision
      }
    }
  }
}

TEST(LoadRAW, DevelopsAsLibRawRendersIt) {
  ExpectMatchesReference("plain.dng");
  ExpectMatchesReference("quarter_turn.dng");
}

// Stretched pixels leave LibRaw's image larger than its working size: 32 x 24 shown as 64 x 24.
TEST(LoadRAW, NonSquarePixelsDevelopAtTheirDisplayedSize) {
  ExpectMatchesReference("default_scale.dng");
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadRAW(Raw("default_scale.dng").c_str(), false));
  // The comparison above shows only that both sides agree; these numbers pin the stretched size
  // itself.
  EXPECT_EQ(bitmap.Width, 64);
  EXPECT_EQ(bitmap.Height, 24);
}

// One colour becomes grey; four (with the camera's own colours kept) give the fourth as alpha.
TEST(LoadRAW, OneAndFourColourImagesCopyEveryChannel) {
  ExpectMatchesReference("monochrome.dng");
  ZoBitmap::ZoRawDevelopment cameraColours;
  cameraColours.OutputColourSpace = 0;
  // Without this, a file that developed to three colours would still pass below, with alpha 1 on
  // both sides, and the fourth channel would go untested.
  ASSERT_EQ(Reference("four_colour.dng", cameraColours).colours, 4);
  ExpectMatchesReference("four_colour.dng", cameraColours);
}

// The layout of images beyond 25 million pixels, on a small one: 8-bit B,G,R,A from the same
// curve; and a block of the wrong size is refused with the size it should have.
TEST(RawCopyToBitmap, EightBitOutputAndTheSizeCheck) {
  // Declared before the decoder, so it is destroyed after it and the buffer stays valid
  // throughout.
  const std::vector<std::uint8_t> file = test::ReadFixture("raw/quarter_turn.dng");
  auto decoder = std::make_unique<ZoRawImage>();
  ASSERT_EQ(decoder->open_buffer(const_cast<std::uint8_t*>(file.data()), file.size()), 0);
  ASSERT_EQ(decoder->unpack(), 0);
  SetOutputParameters(ZoBitmap::ZoRawDevelopment(), decoder->imgdata.params);
  ASSERT_EQ(decoder->dcraw_process(), 0);
  ZoBitmap bitmap;
  // The turned image is 24 x 32, so a block of 24 x 24 is the wrong size. With these masks a pixel
  // lies in memory as B, G, R, A on a little-endian machine.
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 24, 24, 0xFF0000, 0xFF00, 0xFF,
                            0xFF000000));
  std::int32_t width = 24, height = 24;
  // Width and height go in as the size of the block and come out as the size needed; 0 means that
  // nothing fitted. Here only the height changes, from 24 to 32.
  EXPECT_EQ(decoder->CopyToBitmap(bitmap.Pixels, width, height, true), 0);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 32);
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 24, 32, 0xFF0000, 0xFF00, 0xFF,
                            0xFF000000));
  // The refusal leaves the developed image usable, so the same decoder serves the second attempt
  // without processing again.
  ASSERT_EQ(decoder->CopyToBitmap(bitmap.Pixels, bitmap.Width, bitmap.Height, true), 1);
  const Reference reference("quarter_turn.dng");
  for (std::int32_t y = 0; y < 32; ++y) {
    for (std::int32_t x = 0; x < 24; ++x) {
      const std::array<std::uint16_t, 4> r = reference.At(x, y);
      // The 8-bit value is the high byte of the 16-bit sample, cut and not rounded: 0xABCD gives
      // 0xAB.
      EXPECT_EQ(bitmap.Pixel(x, y), ZoBitmap::ZoRGBA(r[0] >> 8, r[1] >> 8, r[2] >> 8, 255))
          << x << "," << y;
    }
  }
}

// The same 8-bit layout for one and four colours.
TEST(RawCopyToBitmap, EightBitOutputOfOneAndFourColours) {
  ZoBitmap::ZoRawDevelopment cameraColours;
  cameraColours.OutputColourSpace = 0;
  // The second file needs the camera's colours kept, or its fourth channel would not reach the
  // output.
  for (const auto& [name, settings] : {std::pair{"monochrome.dng", ZoBitmap::ZoRawDevelopment()},
                                       std::pair{"four_colour.dng", cameraColours}}) {
    const std::vector<std::uint8_t> file = test::ReadFixture(std::string("raw/") + name);
    auto decoder = std::make_unique<ZoRawImage>();
    ASSERT_EQ(decoder->open_buffer(const_cast<std::uint8_t*>(file.data()), file.size()), 0);
    ASSERT_EQ(decoder->unpack(), 0);
    SetOutputParameters(settings, decoder->imgdata.params);
    ASSERT_EQ(decoder->dcraw_process(), 0);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 32, 24, 0xFF0000, 0xFF00, 0xFF,
                              0xFF000000));
    ASSERT_EQ(decoder->CopyToBitmap(bitmap.Pixels, bitmap.Width, bitmap.Height, true), 1) << name;
    const Reference reference(name, settings);
    for (std::int32_t y = 0; y < 24; ++y) {
      for (std::int32_t x = 0; x < 32; ++x) {
        const std::array<std::uint16_t, 4> r = reference.At(x, y);
        // For the monochrome file At gives 0xFFFF as the fourth value, so alpha is 255; for the
        // other it is the fourth colour's high byte.
        EXPECT_EQ(bitmap.Pixel(x, y), ZoBitmap::ZoRGBA(r[0] >> 8, r[1] >> 8, r[2] >> 8, r[3] >> 8))
            << name << " " << x << "," << y;
      }
    }
  }
}

// A DNG of width x height 16-bit samples (12-bit data), written here because a camera file
// of over 25 million pixels would weigh 50 MB: a monochrome gradient across, or a noisy red,
// green, green, blue mosaic with an sRGB camera matrix.
std::string SyntheticDng(std::uint32_t width, std::uint32_t height, bool mosaic = false) {
  // The little-endian TIFF header. Its last four bytes, the offset of the directory, stay zero
  // until the samples and values are written and that offset is known.
  std::string out("II*\0\0\0\0\0", 8);
  // Appends the low bytes of value, least significant first, to match the II header.
  const auto put = [&out](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  };
  // Computed in 64 bits; the result must still leave all offsets within 32 bits, as the directory
  // entries hold no more.
  const std::uint64_t samples = std::uint64_t{width} * height;
  // Two bytes a sample and some room for the values and the directory, so that a 50 MB string is
  // not moved as it grows.
  out.reserve(samples * 2 + 512);
  // A fixed seed gives the same file on each run; the unsigned product below wraps by definition.
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Runs from 300 at the left edge to 3800 at the right. The division needs a width of at
      // least 2.
      const std::uint64_t gradient = 300 + std::uint64_t{x} * 3500 / (width - 1);
      noise = noise * 1103515245 + 12345;
      // The noise moves a mosaic sample by -200 to +199, so it stays between 100 and 3999 and fits
      // 12 bits. It is taken from the upper half of the generator's state because the low bits of
      // such a generator repeat quickly.
      put(mosaic ? gradient - 200 + ((noise >> 16) % 400) : gradient, 2);
    }
  }
  // Values that do not fit an entry follow the samples.
  const auto place = [&out](const std::string& value) {
    // The offset is where the value starts, which its directory entry then carries in place of the
    // value.
    const auto at = static_cast<std::uint32_t>(out.size());
    out += value;
    return at;
  };
  // TIFF text counts its terminating zero, so the zero is part of the string and of the count
  // taken from model.size().
  const std::string model = std::string("Velmora Test Camera") + '\0';
  const std::uint32_t modelAt = place(model);
  std::string matrix, neutral;
  // Nine signed fractions over 10000, row by row: 32406 stands for 3.2406. The negative ones are
  // written through their unsigned form, which keeps the same four bytes.
  for (const std::int32_t entry : {32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570}) {
    for (const std::uint32_t part : {static_cast<std::uint32_t>(entry), 10000u}) {
      for (int i = 0; i < 4; ++i) matrix += static_cast<char>(part >> (8 * i));
    }
  }
  // Six 32-bit ones make three fractions of 1/1, a neutral that favours no channel.
  for (int i = 0; i < 6; ++i) neutral += std::string("\1\0\0\0", 4);
  const std::uint32_t matrixAt = place(matrix), neutralAt = place(neutral);
  // What lies before the directory has an even length: 8 for the header, 2 a sample, then 20, 72
  // and 24 for the values. That keeps the directory on the word boundary TIFF asks for.
  const std::uint64_t ifd = out.size();
  // Fills in the offset left at zero in the header; the length of the string does not change.
  out.replace(4, 4, std::string{char(ifd), char(ifd >> 8), char(ifd >> 16), char(ifd >> 24)});
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  constexpr std::uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5,
                          kSrational = 10;
  // TIFF wants the entries in ascending order of tag, which is why those for a mosaic are inserted
  // in three places and not added at the end.
  std::vector<Entry> entries = {
      {254, kLong, 1, 0},
      {256, kLong, 1, width},
      {257, kLong, 1, height},
      {258, kShort, 1, 16},
      {259, kShort, 1, 1},
      {262, kShort, 1, mosaic ? 32803u : 34892u},
      {273, kLong, 1, 8},
      {277, kShort, 1, 1},
      {278, kLong, 1, height},
      {279, kLong, 1, std::uint32_t(samples * 2)},
  };
  if (mosaic) {
    // Inline values are read byte by byte in file order: 0x00020002 is the two shorts 2 and 2, and
    // 0x02010100 the bytes 0, 1, 1, 2, for red, green, green, blue.
    entries.insert(entries.end(), {{33421, kShort, 2, 0x00020002}, {33422, kByte, 4, 0x02010100}});
  }
  entries.insert(entries.end(), {{50706, kByte, 4, 0x0401},
                                 {50708, kAscii, std::uint32_t(model.size()), modelAt}});
  if (mosaic) {
    entries.insert(entries.end(), {{50710, kByte, 3, 0x020100}, {50711, kShort, 1, 1}});
  }
  // Black at 256 and white at 4095 enclose the plain gradient of 300 to 3800, so it develops
  // without clipping at the black level.
  entries.insert(entries.end(), {{50714, kLong, 1, 256}, {50717, kLong, 1, 4095}});
  if (mosaic) {
    // Nine and three fractions of 8 bytes each are too long for an entry, so these two carry
    // offsets.
    entries.insert(entries.end(), {{50721, kSrational, 9, matrixAt},
                                   {50728, kRational, 3, neutralAt},
                                   {50778, kShort, 1, 21}});
  }
  // A directory is the number of entries in 2 bytes, then 12 bytes for each, then the offset of
  // the next directory, where 0 ends the chain.
  put(entries.size(), 2);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.type, 2);
    put(e.count, 4);
    // Least significant byte first, so a short value lands in the first two bytes of the field,
    // where TIFF expects it.
    put(e.value, 4);
  }
  put(0, 4);
  return out;
}

// Beyond 25,000,000 pixels the developed image is held in 8 bits, at or below it in half floats.
TEST(LoadRAW, MoreThan25MillionPixelsDevelopInEightBits) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const struct {
    std::uint32_t width, height;
    bool eightBit;
  } cases[] = {{5000, 5000, false}, {5000, 5001, true}};
  for (const auto& c : cases) {
    const std::string path = folder.Write("large.dng", SyntheticDng(c.width, c.height));
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadRAW(WidePath(path).c_str(), false)) << c.height;
    ASSERT_EQ(bitmap.Width, std::int32_t(c.width));
    ASSERT_EQ(bitmap.Height, std::int32_t(c.height));
    if (c.eightBit) {
      EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF0000, 0xFF00, 0xFF,
                                       0xFF000000));
      // The last pixel of the last row, at the bright end of the gradient.
      const ZoBitmap::ZoRGBA left = bitmap.Pixel(0, 0), right = bitmap.Pixel(4999, 5000);
      // The file has a single colour, so red and blue must be equal.
      EXPECT_EQ(left.Red, left.Blue);
      EXPECT_EQ(left.Alpha, 255);
      EXPECT_LT(left.Red, right.Red);
    } else {
      EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64));
      EXPECT_LT(bitmap.PixelHDR(0, 0).Red, bitmap.PixelHDR(4999, 4999).Red);
    }
  }
}

TEST(LoadRAW, AQuarterTurnExchangesWidthAndHeight) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadRAW(Raw("quarter_turn.dng").c_str(), false));
  EXPECT_EQ(bitmap.Width, 24);
  EXPECT_EQ(bitmap.Height, 32);
  // The record holds the size after the turn, the same as the bitmap's.
  EXPECT_EQ(bitmap.EXIFRecord.Width, 24);
  EXPECT_EQ(bitmap.EXIFRecord.Height, 32);
}

TEST(LoadRAW, FillsTheExifFieldsLibRawReads) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadRAW(Raw("plain.dng").c_str(), false));
  const ZoEXIFProperties& exif = bitmap.EXIFRecord;
  EXPECT_EQ(exif.CameraMake, "Velmora");
  EXPECT_EQ(exif.CameraModel, "Test Camera");
  EXPECT_EQ(exif.Width, 32);
  EXPECT_EQ(exif.Height, 24);
  EXPECT_FLOAT_EQ(exif.ApertureFNumber, 2.8f);
  EXPECT_FLOAT_EQ(exif.FocalLength, 50.0f);
  EXPECT_EQ(exif.ISO, 200);
  EXPECT_FLOAT_EQ(exif.ExposureTime, 0.004f);
  EXPECT_EQ(exif.FlashUsed, 1);
  EXPECT_EQ(exif.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_SRGB);
  // One second past 1970-01-01 00:00:00 (the tests run in UTC, as LibRaw reads local time).
  EXPECT_EQ(exif.TimeTaken, 116444736010000000u);

  ZoBitmap undated;
  ASSERT_TRUE(undated.LoadRAW(Raw("jpeg_preview.dng").c_str(), false));
  // A file without a date gives 0, not the value that stands for the start of 1970.
  EXPECT_EQ(undated.EXIFRecord.TimeTaken, 0u);
}

TEST(LoadRAW, SettingsSurviveTheLoadAndChooseTheColourSpace) {
  const std::pair<std::int32_t, ZoEXIFProperties::ZoColourSpace> cases[] = {
      {2, ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB},
      {0, ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED},
      {1, ZoEXIFProperties::COLOUR_SPACE_SRGB}};
  for (const auto& [output, space] : cases) {
    ZoBitmap bitmap;
    bitmap.RawDevelopment().OutputColourSpace = output;
    // Goes through the general Load, so the setting has to survive the choice of a reader as well
    // as the RAW reader itself.
    ASSERT_TRUE(bitmap.Load(Raw("plain.dng").c_str(), false)) << output;
    EXPECT_EQ(bitmap.EXIFRecord.ColourSpace, space) << output;
    EXPECT_EQ(bitmap.RawDevelopment().OutputColourSpace, output);
  }
}

TEST(LoadRAW, ExposureMethodExposesTheDevelopedImage) {
  ZoBitmap plain;
  ASSERT_TRUE(plain.LoadRAW(Raw("plain.dng").c_str(), false));
  ZoBitmap exposed;
  exposed.RawDevelopment().ExposureMethod = ZoBitmap::EXPOSURE_NORMALISE;
  exposed.RawDevelopment().ExposureBrightness = 0.5f;
  ASSERT_TRUE(exposed.LoadRAW(Raw("plain.dng").c_str(), false));
  EXPECT_TRUE(exposed.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64));
  // One differing pixel is enough to show that the exposure step ran; the range is checked on all
  // of them.
  bool differs = false;
  for (std::int32_t y = 0; y < plain.Height; ++y) {
    for (std::int32_t x = 0; x < plain.Width; ++x) {
      differs = differs || !(plain.PixelHDR(x, y) == exposed.PixelHDR(x, y));
      const ZoBitmap::ZoRGBAHDR c = exposed.PixelHDR(x, y);
      for (float v : {c.Red, c.Green, c.Blue}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);  // clamped
      }
    }
  }
  EXPECT_TRUE(differs);
}

TEST(RawOutputParameters, MapEachSetting) {
  // An untouched LibRaw supplies the defaults against which settings without a mapping are
  // compared.
  LibRaw defaults;
  const libraw_output_params_t& d = defaults.imgdata.params;
  // Starts from LibRaw's defaults, applies a single change to fresh settings and returns the
  // mapped parameters, so each line below tests one setting in isolation.
  const auto mapped = [&d](auto change) {
    ZoBitmap::ZoRawDevelopment settings;
    change(settings);
    libraw_output_params_t p = d;
    SetOutputParameters(settings, p);
    return p;
  };
  const libraw_output_params_t standard = mapped([](auto&) {});
  EXPECT_EQ(standard.output_bps, 16);
  EXPECT_EQ(standard.use_camera_wb, 1);
  EXPECT_EQ(standard.use_auto_wb, 0);
  EXPECT_EQ(standard.highlight, 0);
  EXPECT_EQ(standard.user_qual, d.user_qual);
  EXPECT_EQ(standard.med_passes, 0);
  EXPECT_EQ(standard.output_color, 1);
  // The two gamma numbers are reciprocals here and in the cases below: 1 / 2.225 is 0.4494382,
  // then 1 and 1, then 2 and 0.5.
  EXPECT_FLOAT_EQ(standard.gamm[0], 0.4494382f);
  EXPECT_NEAR(standard.gamm[1], 2.225, 1e-6);

  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = 0.0f; }).gamm[0], 1.0);
  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = 0.0f; }).gamm[1], 1.0);
  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = -0.4f; }).gamm[0], 2.0);
  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = -0.4f; }).gamm[1], 0.5);
  // 0.5 becomes 8192, which is half of 16384.
  EXPECT_EQ(mapped([](auto& s) { s.HighlightSaturationPoint = 0.5f; }).user_sat, 8192);
  EXPECT_EQ(mapped([](auto& s) { s.HighlightControlMethod = 4; }).highlight, 8);
  // A method outside the known values leaves LibRaw's default in place; the same holds for
  // interpolation 5, white balance 7 and colour space 6.
  EXPECT_EQ(mapped([](auto& s) { s.HighlightControlMethod = 9; }).highlight, d.highlight);
  // The numbering is not LibRaw's own: the program's 4 is LibRaw's quality 3.
  EXPECT_EQ(mapped([](auto& s) { s.InterpolationMethod = 4; }).user_qual, 3);
  EXPECT_EQ(mapped([](auto& s) { s.InterpolationMethod = 5; }).user_qual, d.user_qual);
  // Automatic balance has to switch the camera's balance off as well as switch its own flag on.
  EXPECT_EQ(mapped([](auto& s) { s.WhiteBalanceMethod = 3; }).use_auto_wb, 1);
  EXPECT_EQ(mapped([](auto& s) { s.WhiteBalanceMethod = 3; }).use_camera_wb, 0);
  EXPECT_EQ(mapped([](auto& s) { s.WhiteBalanceMethod = 1; }).use_camera_wb, 0);
  EXPECT_EQ(mapped([](auto& s) { s.WhiteBalanceMethod = 7; }).use_camera_wb, d.use_camera_wb);
  EXPECT_EQ(mapped([](auto& s) { s.FourColourInterpolation = true; }).four_color_rgb, 1);
  EXPECT_EQ(mapped([](auto& s) { s.NoiseReductionPasses = 3; }).med_passes, 3);
  EXPECT_EQ(mapped([](auto& s) { s.OutputColourSpace = 6; }).output_color, d.output_color);
}

TEST(LoadRAWThumbnail, JpegPreviewGoesThroughATemporaryFileThatIsRemoved) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const char* old = std::getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old != nullptr ? old : "";
  // Points temporary files at an empty folder of the test's own, so that a file left behind would
  // show.
  setenv("TMPDIR", folder.Path("").c_str(), 1);
  ZoBitmap thumbnail;
  const bool loaded = thumbnail.LoadRAW(Raw("jpeg_preview.dng").c_str(), true);
  // Looked at before anything else can write to the folder, and kept for checking later.
  const bool empty = std::filesystem::is_empty(folder.Path(""));
  // Restored before the first ASSERT below, since a failing one returns and would leave the
  // changed variable to later tests. An unset variable is unset again, not set to an empty string.
  old != nullptr ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(empty);
  ZoBitmap preview;
  // The same picture as a JPEG file, read by the ordinary reader, gives the expected pixels.
  ASSERT_TRUE(preview.Load(WidePath(FixturePath("raw/preview.jpg")).c_str(), false));
  ASSERT_EQ(thumbnail.Width, 16);
  ASSERT_EQ(thumbnail.Height, 12);
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(thumbnail.Pixel(x, y), preview.Pixel(x, y)) << x << "," << y;
    }
  }
}

TEST(LoadRAWThumbnail, BitmapPreviewSamplesBecomePixels) {
  ZoBitmap thumbnail;
  ASSERT_TRUE(thumbnail.LoadRAW(Raw("quarter_turn.dng").c_str(), true));
  EXPECT_TRUE(thumbnail.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0xFF0000, 0xFF00, 0xFF,
                                      0xFF000000));
  ASSERT_EQ(thumbnail.Width, 16);
  ASSERT_EQ(thumbnail.Height, 12);
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) {
      // The preview's pattern repeated from its formula: pixel (7, 5) is red 280 % 256 = 24, green
      // 300 % 256 = 44 and blue 462 % 256 = 206.
      const ZoBitmap::ZoRGBA expected(static_cast<std::uint8_t>(40 * x % 256),
                                      static_cast<std::uint8_t>(60 * y % 256),
                                      static_cast<std::uint8_t>((13 * x * y + 7) % 256), 255);
      EXPECT_EQ(thumbnail.Pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(thumbnail.EXIFRecord.CameraMake, "");  // nothing is taken from LibRaw here
}

TEST(LoadRAW, TableOrderOffersTiffNamesToTheRawReaderFirst) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  // A camera file under a TIFF name; the half-float format checked below shows that the RAW reader
  // took it.
  const std::string dng = folder.Write("camera.tif", test::ReadWhole(FixturePath("raw/plain.dng")));
  ZoBitmap developed;
  ASSERT_TRUE(developed.Load(WidePath(dng).c_str(), false));
  EXPECT_TRUE(developed.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64));
  // A plain TIFF is refused by the RAW reader, on both roads, and read by the TIFF reader.
  for (bool thumbnail : {false, true}) {
    ZoBitmap tiff;
    EXPECT_FALSE(tiff.LoadRAW(WidePath(FixturePath("gradient_64.tif")).c_str(), thumbnail));
    // Loads into the bitmap that has just refused the file, so a failed LoadRAW must not hinder
    // the next reader.
    ASSERT_TRUE(tiff.Load(WidePath(FixturePath("gradient_64.tif")).c_str(), thumbnail));
    EXPECT_EQ(tiff.Width, 64);
  }
}

TEST(LoadRAW, MalformedAndMissingFilesFailCleanly) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string text = folder.Write("text.dng", "not a camera file");
  const std::string empty = folder.Write("empty.dng", "");
  // The last name is a folder, which may open on some systems but has no bytes to read.
  for (const std::u16string& name :
       {Raw("truncated.dng"), Raw("header_only.dng"), Raw("huge_dimensions.dng"),
        Raw("raw_past_end.dng"), Raw("missing.dng"), WidePath(text), WidePath(empty),
        WidePath(folder.Path(""))}) {
    for (bool thumbnail : {false, true}) {
      ZoBitmap bitmap;
      EXPECT_FALSE(bitmap.LoadRAW(name.c_str(), thumbnail)) << thumbnail;
      // A failure must not leave a partly filled bitmap behind.
      EXPECT_FALSE(bitmap.IsValid());
    }
  }
  ZoBitmap noPreview;
  // This file develops in other tests but has no preview, and the thumbnail road does not fall
  // back on developing it.
  EXPECT_FALSE(noPreview.LoadRAW(Raw("plain.dng").c_str(), true));
  ZoBitmap lostPreview;
  EXPECT_FALSE(lostPreview.LoadRAW(Raw("preview_past_end.dng").c_str(), true));
  // The damage concerns only the preview, so the full image of the same file still loads.
  EXPECT_TRUE(lostPreview.LoadRAW(Raw("preview_past_end.dng").c_str(), false));
}

// LibRaw's loops share the work among as many threads as the budget allows; the developed
// bytes must not depend on how many there are. The synthetic mosaic spans several of the
// tiles its interpolation works in.
TEST(LoadRAW, EveryThreadBudgetDevelopsTheSameBytes) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string mosaic = folder.Write("mosaic.dng", SyntheticDng(1100, 700, true));
  const std::vector<std::u16string> files = {Raw("plain.dng"), Raw("quarter_turn.dng"),
                                             Raw("default_scale.dng"), Raw("four_colour.dng"),
                                             Raw("monochrome.dng"), WidePath(mosaic)};
  // Each interpolation, highlight mode, noise reduction and white balance runs loops of its own.
  std::vector<ZoBitmap::ZoRawDevelopment> table(12);
  // Rows 0 to 4 take the interpolations, 5 to 8 the highlight modes 2 to 5, and 9 to 11 one
  // setting each; the rest of a row stays at its defaults.
  for (std::int32_t i = 0; i < 5; ++i) table[i].InterpolationMethod = i;
  for (std::int32_t i = 0; i < 4; ++i) table[5 + i].HighlightControlMethod = 2 + i;
  table[9].NoiseReductionPasses = 2;
  table[10].FourColourInterpolation = true;
  table[11].WhiteBalanceMethod = 3;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const ZoBitmap::ZoRawDevelopment& settings = table[row];
    for (const std::u16string& file : files) {
      SCOPED_TRACE(testing::Message() << basalt::NarrowCopyOf(file.c_str()) << ", settings "
                                      << row);
      ZoBitmap single, many;
      single.RawDevelopmentSettings = many.RawDevelopmentSettings = settings;
      // MaxThreads(true) reads the budget and the form with a number sets it. It outlasts the
      // bitmaps, so the old value has to be kept and put back.
      const std::uint32_t before = ZoBitmap::MaxThreads(true);
      ZoBitmap::MaxThreads(1, true);
      const bool singleLoaded = single.LoadRAW(file.c_str(), false);
      ZoBitmap::MaxThreads(8, true);
      const bool manyLoaded = many.LoadRAW(file.c_str(), false);
      // Put back before the ASSERTs, which would otherwise return from the test with the budget
      // still at 8.
      ZoBitmap::MaxThreads(before, true);
      ASSERT_TRUE(singleLoaded);
      ASSERT_TRUE(manyLoaded);
      EXPECT_TRUE(test::SamePixels(single, many));
    }
  }
}

TEST(RawThreadBudget, HoldsLibRawsTeamToTheBudgetAndPutsTheOldOneBack) {
  const std::uint32_t before = ZoBitmap::MaxThreads(true);
  // The team size before any budget object exists, which each round below must find again.
  const int outside = omp_get_max_threads();
  const auto processors = static_cast<int>(os::AvailableProcessors());
  for (const std::uint32_t threads : {1u, 3u, 64u}) {
    SCOPED_TRACE(threads);
    ZoBitmap::MaxThreads(threads, true);
    {
      // The budget holds as long as this object lives; its end at the closing brace brings back
      // the old team size.
      const RawThreadBudget budget;
      // The budget is an upper limit, and so is the machine: with 8 processors the three rounds
      // expect 1, 3 and 8.
      EXPECT_EQ(omp_get_max_threads(), std::min(static_cast<int>(threads), processors));
    }
    EXPECT_EQ(omp_get_max_threads(), outside);
  }
  ZoBitmap::MaxThreads(before, true);
}

// The copy into the bitmap runs in slices of rows: every pixel of every slice, turned or not,
// is LibRaw's own rendering in half floats, bit for bit.
TEST(RawCopyToBitmap, EverySliceHoldsLibRawsRenderingExactly) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  // 203 rows do not divide evenly by 16, so with this budget equal slices could not cover the
  // image.
  const std::string mosaic = folder.Write("mosaic.dng", SyntheticDng(301, 203, true));
  const std::vector<std::string> files = {FixturePath("raw/plain.dng"),
                                          FixturePath("raw/quarter_turn.dng"),
                                          FixturePath("raw/default_scale.dng"),
                                          FixturePath("raw/monochrome.dng"), mosaic};
  const std::uint32_t before = ZoBitmap::MaxThreads(true);
  ZoBitmap::MaxThreads(16, true);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadRAW(WidePath(file).c_str(), false));
    // Built from the bytes, because the synthetic mosaic is not among the fixtures that the other
    // constructor reads.
    const Reference reference(test::ReadBytes(file), ZoBitmap::ZoRawDevelopment());
    ASSERT_EQ(bitmap.Width, reference.width);
    ASSERT_EQ(bitmap.Height, reference.height);
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
      for (std::int32_t x = 0; x < bitmap.Width; ++x) {
        const std::array<std::uint16_t, 4> r = reference.At(x, y);
        std::uint16_t expected[4];
        // Multiplying a 16-bit value by 1/65536 is exact in a float, so the only rounding is the
        // one to half precision and the bits can be compared directly.
        for (int c = 0; c < 3; ++c) expected[c] = half(r[c] * (1.0f / 65536.0f)).bits();
        // None of these files develops to four colours, so alpha is exactly 1 throughout.
        expected[3] = half(1.0f).bits();
        ASSERT_EQ(std::memcmp(bitmap.PixelAddress(x, y), expected, sizeof expected), 0)
            << x << "," << y;
      }
    }
  }
  ZoBitmap::MaxThreads(before, true);
}

}  // namespace
}  // namespace picta
