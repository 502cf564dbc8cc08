// Camera RAW development and previews, on the small DNG files of tests/data/raw.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <picta/files/raw/raw_image.h>
#include <picta/image/bitmap.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using test::FixturePath;
using test::WidePath;

std::u16string Raw(const std::string& name) { return WidePath(FixturePath("raw/" + name)); }

// LibRaw's own rendering of the developed image (16-bit R,G,B, turned as the camera says), with
// the default settings.
struct Reference {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint16_t> rgb;

  explicit Reference(const std::string& name) {
    const std::vector<std::uint8_t> file = test::ReadFixture("raw/" + name);
    auto decoder = std::make_unique<LibRaw>();
    EXPECT_EQ(decoder->open_buffer(const_cast<std::uint8_t*>(file.data()), file.size()), 0);
    EXPECT_EQ(decoder->unpack(), 0);
    SetOutputParameters(ZoBitmap::ZoRawDevelopment(), decoder->imgdata.params);
    EXPECT_EQ(decoder->dcraw_process(), 0);
    int error = 0;
    libraw_processed_image_t* image = decoder->dcraw_make_mem_image(&error);
    if (image == nullptr) return;
    width = image->width;
    height = image->height;
    const auto* samples = reinterpret_cast<const std::uint16_t*>(image->data);
    rgb.assign(samples, samples + std::size_t{image->width} * image->height * 3);
    LibRaw::dcraw_clear_mem(image);
  }
};

void ExpectMatchesReference(const std::string& name) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadRAW(Raw(name).c_str(), false)) << name;
  EXPECT_TRUE(bitmap.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64)) << name;
  const Reference reference(name);
  ASSERT_EQ(bitmap.Width, reference.width) << name;
  ASSERT_EQ(bitmap.Height, reference.height) << name;
  for (std::int32_t y = 0; y < bitmap.Height; ++y) {
    for (std::int32_t x = 0; x < bitmap.Width; ++x) {
      const ZoBitmap::ZoRGBAHDR c = bitmap.PixelHDR(x, y);
      const std::uint16_t* r = &reference.rgb[(std::size_t(y) * bitmap.Width + x) * 3];
      // Half floats of value / 65536: 11 significant bits.
      EXPECT_NEAR(c.Red, r[0] / 65536.0f, r[0] / 65536.0f / 1024 + 1e-7f) << name << " " << x << "," << y;
      EXPECT_NEAR(c.Green, r[1] / 65536.0f, r[1] / 65536.0f / 1024 + 1e-7f) << name << " " << x << "," << y;
      EXPECT_NEAR(c.Blue, r[2] / 65536.0f, r[2] / 65536.0f / 1024 + 1e-7f) << name << " " << x << "," << y;
      EXPECT_EQ(c.Alpha, 1.0f);
      for (float v : {c.Red, c.Green, c.Blue}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);  // 65535 / 65536 rounds to 1 in half precision
      }
    }
  }
}

TEST(LoadRAW, DevelopsAsLibRawRendersIt) {
  ExpectMatchesReference("plain.dng");
  ExpectMatchesReference("quarter_turn.dng");
}

// The layout of images beyond 25 million pixels, on a small one: 8-bit B,G,R,A from the same
// curve; and a block of the wrong size is refused with the size it should have.
TEST(RawCopyToBitmap, EightBitOutputAndTheSizeCheck) {
  const std::vector<std::uint8_t> file = test::ReadFixture("raw/quarter_turn.dng");
  auto decoder = std::make_unique<ZoRawImage>();
  ASSERT_EQ(decoder->open_buffer(const_cast<std::uint8_t*>(file.data()), file.size()), 0);
  ASSERT_EQ(decoder->unpack(), 0);
  SetOutputParameters(ZoBitmap::ZoRawDevelopment(), decoder->imgdata.params);
  ASSERT_EQ(decoder->dcraw_process(), 0);
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 24, 24, 0xFF0000, 0xFF00, 0xFF,
                            0xFF000000));
  std::int32_t width = 24, height = 24;
  EXPECT_EQ(decoder->CopyToBitmap(bitmap.Pixels, width, height, true), 0);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 32);
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 24, 32, 0xFF0000, 0xFF00, 0xFF,
                            0xFF000000));
  ASSERT_EQ(decoder->CopyToBitmap(bitmap.Pixels, bitmap.Width, bitmap.Height, true), 1);
  const Reference reference("quarter_turn.dng");
  for (std::int32_t y = 0; y < 32; ++y) {
    for (std::int32_t x = 0; x < 24; ++x) {
      const std::uint16_t* r = &reference.rgb[(std::size_t(y) * 24 + x) * 3];
      EXPECT_EQ(bitmap.Pixel(x, y), ZoBitmap::ZoRGBA(r[0] >> 8, r[1] >> 8, r[2] >> 8, 255))
          << x << "," << y;
    }
  }
}

TEST(LoadRAW, AQuarterTurnExchangesWidthAndHeight) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadRAW(Raw("quarter_turn.dng").c_str(), false));
  EXPECT_EQ(bitmap.Width, 24);
  EXPECT_EQ(bitmap.Height, 32);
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
  LibRaw defaults;
  const libraw_output_params_t& d = defaults.imgdata.params;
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
  EXPECT_FLOAT_EQ(standard.gamm[0], 0.4494382f);
  EXPECT_NEAR(standard.gamm[1], 2.225, 1e-6);

  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = 0.0f; }).gamm[0], 1.0);
  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = 0.0f; }).gamm[1], 1.0);
  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = -0.4f; }).gamm[0], 2.0);
  EXPECT_EQ(mapped([](auto& s) { s.GammaEncoding = -0.4f; }).gamm[1], 0.5);
  EXPECT_EQ(mapped([](auto& s) { s.HighlightSaturationPoint = 0.5f; }).user_sat, 8192);
  EXPECT_EQ(mapped([](auto& s) { s.HighlightControlMethod = 4; }).highlight, 8);
  EXPECT_EQ(mapped([](auto& s) { s.HighlightControlMethod = 9; }).highlight, d.highlight);
  EXPECT_EQ(mapped([](auto& s) { s.InterpolationMethod = 4; }).user_qual, 3);
  EXPECT_EQ(mapped([](auto& s) { s.InterpolationMethod = 5; }).user_qual, d.user_qual);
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
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", folder.Path("").c_str(), 1);
  ZoBitmap thumbnail;
  const bool loaded = thumbnail.LoadRAW(Raw("jpeg_preview.dng").c_str(), true);
  const bool empty = std::filesystem::is_empty(folder.Path(""));
  old != nullptr ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(empty);
  ZoBitmap preview;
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
  const std::string dng = folder.Write("camera.tif", test::ReadWhole(FixturePath("raw/plain.dng")));
  ZoBitmap developed;
  ASSERT_TRUE(developed.Load(WidePath(dng).c_str(), false));
  EXPECT_TRUE(developed.IsPixelFormat(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64));
  // A plain TIFF is refused by the RAW reader, on both roads, and read by the TIFF reader.
  for (bool thumbnail : {false, true}) {
    ZoBitmap tiff;
    EXPECT_FALSE(tiff.LoadRAW(WidePath(FixturePath("gradient_64.tif")).c_str(), thumbnail));
    ASSERT_TRUE(tiff.Load(WidePath(FixturePath("gradient_64.tif")).c_str(), thumbnail));
    EXPECT_EQ(tiff.Width, 64);
  }
}

TEST(LoadRAW, MalformedAndMissingFilesFailCleanly) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string text = folder.Write("text.dng", "not a camera file");
  const std::string empty = folder.Write("empty.dng", "");
  for (const std::u16string& name :
       {Raw("truncated.dng"), Raw("header_only.dng"), Raw("huge_dimensions.dng"),
        Raw("raw_past_end.dng"), Raw("missing.dng"), WidePath(text), WidePath(empty),
        WidePath(folder.Path(""))}) {
    for (bool thumbnail : {false, true}) {
      ZoBitmap bitmap;
      EXPECT_FALSE(bitmap.LoadRAW(name.c_str(), thumbnail)) << thumbnail;
      EXPECT_FALSE(bitmap.IsValid());
    }
  }
  ZoBitmap noPreview;
  EXPECT_FALSE(noPreview.LoadRAW(Raw("plain.dng").c_str(), true));
  ZoBitmap lostPreview;
  EXPECT_FALSE(lostPreview.LoadRAW(Raw("preview_past_end.dng").c_str(), true));
  EXPECT_TRUE(lostPreview.LoadRAW(Raw("preview_past_end.dng").c_str(), false));
}

}  // namespace
}  // namespace picta
