#include <picta/managed/colour_management.h>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <picta/platform/clr/bitmap.h>
#include <picta/platform/icm/settings.h>
#include "support/scratch_folder.h"

namespace {

using picta::ZoEXIFProperties;
using picta::Managed::ColourManagement;

constexpr auto kSrgb = ZoEXIFProperties::COLOUR_SPACE_SRGB;
constexpr auto kAdobe = ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB;
constexpr auto kUncalibrated = ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED;

// The test's own Adobe RGB (1998), from its published white point, primaries and gamma.
cmsHPROFILE MakeAdobeRgb() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.19921875);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  return profile;
}

// What LittleCMS makes of one B,G,R,A pixel between the two profiles.
std::array<std::uint8_t, 4> LittleCmsSays(cmsHPROFILE input, cmsHPROFILE output,
                                          std::array<std::uint8_t, 4> pixel) {
  cmsHTRANSFORM transform =
      cmsCreateTransform(input, TYPE_BGRA_8, output, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
  std::array<std::uint8_t, 4> result = pixel;
  cmsDoTransform(transform, pixel.data(), result.data(), 1);
  cmsDeleteTransform(transform);
  result[3] = pixel[3];
  return result;
}

// A saturated green inside both gamuts, with a telltale alpha.
constexpr std::array<std::uint8_t, 4> kGreen = {40, 200, 40, 123};

class ColourManagementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    saved_display_ = icm::DisplayProfile();
    saved_folder_ = icm::ProfileFolder();
    icm::SetProfileFolder(folder_.Path(""));
    icm::SetDisplayProfile("sRGB Color Space Profile.icm");
  }
  void TearDown() override {
    icm::SetDisplayProfile(saved_display_);
    icm::SetProfileFolder(saved_folder_);
  }

  std::string SaveProfile(const std::string& name, cmsHPROFILE profile) {
    const std::string path = folder_.Path(name);
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
    return path;
  }

  std::array<std::uint8_t, 4> Convert(ColourManagement& cm, bool highQuality,
                                      std::array<std::uint8_t, 4> pixel,
                                      ZoEXIFProperties::ZoColourSpace space) {
    cm.BitsToMonitorProfile(highQuality, pixel, 1, 1, 4, space);
    return pixel;
  }

  picta::test::ScratchFolder folder_;
  std::string saved_display_;
  std::string saved_folder_;
};

TEST_F(ColourManagementTest, SrgbToAnSrgbDisplayLeavesPixelsNearlyAsTheyWere) {
  std::vector<std::uint8_t> bits;
  for (int value : {0, 1, 17, 64, 128, 200, 254, 255}) {
    for (int channel = 0; channel < 3; ++channel) {
      std::array<std::uint8_t, 4> pixel = {10, 128, 240, std::uint8_t(value)};
      pixel[channel] = std::uint8_t(value);
      bits.insert(bits.end(), pixel.begin(), pixel.end());
    }
  }
  const std::vector<std::uint8_t> original = bits;
  ColourManagement cm;
  for (auto space : {kSrgb, kUncalibrated}) {
    for (bool highQuality : {false, true}) {
      bits = original;
      cm.BitsToMonitorProfile(highQuality, bits, 6, 4, 24, space);
      for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i % 4 == 3) {
          EXPECT_EQ(bits[i], original[i]) << "alpha at " << i;
        } else {
          EXPECT_LE(std::abs(bits[i] - original[i]), 1) << "byte " << i;
        }
      }
    }
  }
}

TEST_F(ColourManagementTest, AdobeRgbToAnSrgbDisplayConvertsAsLittleCmsSays) {
  cmsHPROFILE adobe = MakeAdobeRgb();
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  const auto expected = LittleCmsSays(adobe, srgb, kGreen);
  cmsCloseProfile(adobe);
  cmsCloseProfile(srgb);
  ASSERT_NE(expected, kGreen);

  ColourManagement cm;
  const auto converted = Convert(cm, false, kGreen, kAdobe);
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(converted[i] - expected[i]), 1) << i;
  EXPECT_EQ(converted[3], kGreen[3]);
  // The colour space alone picks the transform; the cache serves both.
  EXPECT_LE(std::abs(Convert(cm, false, kGreen, kSrgb)[2] - kGreen[2]), 1);
}

// A caller's padded rows: the stride is 16 bytes for 3 pixels, and the padding is left alone.
TEST_F(ColourManagementTest, BitmapAndBitsAgree) {
  constexpr int kStride = 16;
  std::vector<std::uint8_t> rows(2 * kStride, 0xEE);
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 12; ++i) rows[y * kStride + i] = kGreen[i % kGreen.size()];
  }
  std::vector<std::uint8_t> bits(rows);
  clr::Bitmap bitmap(3, 2, kStride, clr::PixelFormat::Format32bppArgb, rows.data());
  ColourManagement cm;
  cm.BitmapToMonitorProfile(true, &bitmap, kAdobe);
  cm.BitsToMonitorProfile(true, bits, 3, 2, kStride, kAdobe);
  EXPECT_EQ(rows, bits);
  EXPECT_NE(rows[2], kGreen[2]);
  EXPECT_EQ(rows[12], 0xEE);
  EXPECT_EQ(rows[31], 0xEE);
  EXPECT_THROW(cm.BitmapToMonitorProfile(true, nullptr, kAdobe), std::invalid_argument);
  // The bitmap was unlocked again.
  EXPECT_NO_THROW(bitmap.UnlockBits(bitmap.LockBits({0, 0, 3, 2}, clr::ImageLockMode::ReadOnly,
                                                    clr::PixelFormat::Format32bppArgb)));
}

// The display profile's file is replaced while the cache holds the old one: only a change of
// name or quality, or Dispose, makes the new file count.
TEST_F(ColourManagementTest, CacheIsRebuiltWhenTheDisplayProfileOrQualityChanges) {
  const std::string display = SaveProfile("display.icc", MakeAdobeRgb());
  icm::SetDisplayProfile(display);
  ColourManagement cm;
  const auto as_adobe = Convert(cm, false, kGreen, kSrgb);
  ASSERT_GT(std::abs(as_adobe[2] - kGreen[2]), 20);

  SaveProfile("display.icc", cmsCreate_sRGBProfile());
  EXPECT_EQ(Convert(cm, false, kGreen, kSrgb), as_adobe) << "same name and quality: cached";
  EXPECT_LE(std::abs(Convert(cm, true, kGreen, kSrgb)[2] - kGreen[2]), 1) << "quality changed";

  SaveProfile("other.icc", MakeAdobeRgb());
  icm::SetDisplayProfile(folder_.Path("other.icc"));
  EXPECT_GT(std::abs(Convert(cm, true, kGreen, kSrgb)[2] - kGreen[2]), 20) << "name changed";

  SaveProfile("other.icc", cmsCreate_sRGBProfile());
  cm.Dispose();
  EXPECT_LE(std::abs(Convert(cm, true, kGreen, kSrgb)[2] - kGreen[2]), 1) << "after Dispose";
}

// On a wide-gamut display, converting and not converting differ: uncalibrated pixels are
// taken as sRGB, not as the Adobe RGB that the display resembles, nor left alone.
TEST_F(ColourManagementTest, UncalibratedPixelsAreConvertedAsSrgb) {
  icm::SetDisplayProfile(SaveProfile("wide.icc", MakeAdobeRgb()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE adobe = MakeAdobeRgb();
  const auto expected = LittleCmsSays(srgb, adobe, kGreen);
  cmsCloseProfile(srgb);
  cmsCloseProfile(adobe);
  ASSERT_GT(std::abs(expected[2] - kGreen[2]), 20);

  ColourManagement cm;
  const auto converted = Convert(cm, false, kGreen, kUncalibrated);
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(converted[i] - expected[i]), 1) << i;
  EXPECT_EQ(converted[3], kGreen[3]);
  EXPECT_GT(std::abs(Convert(cm, false, kGreen, kAdobe)[2] - converted[2]), 20);
}

// A bare display profile name is found in the profile folder; another folder holds another
// file of that name, and the cache must follow it.
TEST_F(ColourManagementTest, ANewProfileFolderRebuildsTheCache) {
  SaveProfile("monitor.icc", MakeAdobeRgb());
  icm::SetDisplayProfile("monitor.icc");
  ColourManagement cm;
  EXPECT_GT(std::abs(Convert(cm, false, kGreen, kSrgb)[2] - kGreen[2]), 20);

  const picta::test::ScratchFolder other;
  ASSERT_TRUE(other.Made());
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  ASSERT_TRUE(cmsSaveProfileToFile(srgb, other.Path("monitor.icc").c_str()));
  cmsCloseProfile(srgb);
  icm::SetProfileFolder(other.Path(""));
  EXPECT_LE(std::abs(Convert(cm, false, kGreen, kSrgb)[2] - kGreen[2]), 1);
}

// The lock hands a 24-bit bitmap's colours over as 32-bit pixels and writes the converted
// colours back; the padding of its rows stays as it was.
TEST_F(ColourManagementTest, ABitmapOfAnotherFormatHasItsRealColoursConverted) {
  std::vector<std::uint8_t> rows = {kGreen[0], kGreen[1], kGreen[2], 0xEE,  // one pixel, padding
                                    kGreen[0], kGreen[1], kGreen[2], 0xEE};
  clr::Bitmap bitmap(1, 2, 4, clr::PixelFormat::Format24bppRgb, rows.data());
  ColourManagement cm;
  const std::array<std::uint8_t, 4> opaque = {kGreen[0], kGreen[1], kGreen[2], 255};
  const auto expected = Convert(cm, false, opaque, kAdobe);
  ASSERT_NE(expected, opaque);
  cm.BitmapToMonitorProfile(false, &bitmap, kAdobe);
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{expected[0], expected[1], expected[2], 0xEE,
                                             expected[0], expected[1], expected[2], 0xEE}));
}

TEST_F(ColourManagementTest, WithoutADisplayProfilePixelsStayAsTheyWere) {
  ColourManagement cm;
  for (const std::string name : {"", "no such profile.icc", "broken.icc"}) {
    folder_.Write("broken.icc", "not a profile");
    icm::SetDisplayProfile(name);
    EXPECT_EQ(Convert(cm, false, kGreen, kAdobe), kGreen) << name;
  }
  // A failed build is not retried for the same name, even once a file appears.
  SaveProfile("late.icc", MakeAdobeRgb());
  icm::SetDisplayProfile("late.icc");
  std::rename(folder_.Path("late.icc").c_str(), folder_.Path("late.tmp").c_str());
  EXPECT_EQ(Convert(cm, false, kGreen, kSrgb), kGreen);
  std::rename(folder_.Path("late.tmp").c_str(), folder_.Path("late.icc").c_str());
  EXPECT_EQ(Convert(cm, false, kGreen, kSrgb), kGreen);
  EXPECT_NE(Convert(cm, true, kGreen, kSrgb), kGreen);
}

TEST_F(ColourManagementTest, DisposeTwiceIsHarmlessAndTheObjectStaysUsable) {
  ColourManagement cm;
  cm.Dispose();
  Convert(cm, false, kGreen, kAdobe);
  cm.Dispose();
  cm.Dispose();
  EXPECT_NE(Convert(cm, false, kGreen, kAdobe), kGreen);
}

TEST_F(ColourManagementTest, ABlockOutsideTheBufferIsRefusedUntouched) {
  ColourManagement cm;
  std::vector<std::uint8_t> bits(4 * 4, 50);
  const std::vector<std::uint8_t> original = bits;
  EXPECT_THROW(cm.BitsToMonitorProfile(false, bits, 2, 2, 9, kAdobe), std::out_of_range);
  EXPECT_THROW(cm.BitsToMonitorProfile(false, bits, 2, 2, 7, kAdobe), std::invalid_argument);
  EXPECT_THROW(cm.BitsToMonitorProfile(false, bits, 2, 2, -8, kAdobe), std::invalid_argument);
  EXPECT_THROW(cm.BitsToMonitorProfile(false, {}, 2, 2, 8, kAdobe), std::invalid_argument);
  cm.BitsToMonitorProfile(false, bits, 0, 2, 8, kAdobe);
  cm.BitsToMonitorProfile(false, bits, 2, -1, 8, kAdobe);
  EXPECT_EQ(bits, original);
  // The last row needs only its own pixels, not a whole stride.
  std::vector<std::uint8_t> tight(8 + 4, 50);
  EXPECT_NO_THROW(cm.BitsToMonitorProfile(false, tight, 1, 2, 8, kAdobe));
}

}  // namespace
