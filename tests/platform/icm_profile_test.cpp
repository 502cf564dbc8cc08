/*
 * Checks how colour profiles are found by name, by path and in memory, and how a transform between
 * two of them treats pixel rows. The profile folder is a process-wide setting, so the fixture
 * points it at an empty scratch folder before each test and puts the old one back afterwards. A
 * bare name can then match only a file that the test itself wrote. ExpectGreen tells profiles
 * apart by their green colorant.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <picta/platform/icm/profile.h>
#include <picta/platform/icm/settings.h>
#include <picta/platform/icm/transform.h>
#include "support/scratch_folder.h"

namespace {

// The iterator's own descriptor is counted too. That adds the same amount to each call, so two
// counts can be compared although neither is exact.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// The published D50-adapted colorants of Adobe RGB (1998) and sRGB.
constexpr double kAdobeGreen[3] = {0.20528, 0.62567, 0.06087};
constexpr double kSrgbGreen[3] = {0.38515, 0.71687, 0.09708};

class IcmProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    saved_folder_ = icm::ProfileFolder();
    icm::SetProfileFolder(folder_.Path(""));
  }
  void TearDown() override { icm::SetProfileFolder(saved_folder_); }

  static void ExpectGreen(const icm::Profile& profile, const double (&expected)[3]) {
    ASSERT_TRUE(profile);
    // The tag belongs to the profile, so the pointer is good only while the profile is open. A
    // temporary passed by a caller lives until this function returns.
    const auto* green = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigGreenColorantTag));
    ASSERT_NE(green, nullptr);
    // The tolerance is far below the gap between the two spaces: their green X values are 0.20528
    // and 0.38515, about 0.18 apart.
    EXPECT_NEAR(green->X, expected[0], 2e-3);
    EXPECT_NEAR(green->Y, expected[1], 2e-3);
    EXPECT_NEAR(green->Z, expected[2], 2e-3);
  }

  picta::test::ScratchFolder folder_;
  std::string saved_folder_;
};

TEST_F(IcmProfileTest, StandardNamesAreBuiltFromTheirPrimariesWithoutAFile) {
  ExpectGreen(icm::OpenProfile(icm::kAdobeRgbProfileName), kAdobeGreen);
  ExpectGreen(icm::OpenProfile(icm::kSrgbProfileName), kSrgbGreen);
}

TEST_F(IcmProfileTest, AFileOfTheNameTakesPrecedence) {
  const icm::Profile adobe = icm::OpenProfile(icm::kAdobeRgbProfileName);
  // Adobe RGB is saved under the sRGB name, so the green colorant shows whether the file or the
  // built-in profile was opened.
  ASSERT_TRUE(cmsSaveProfileToFile(adobe.get(), folder_.Path(icm::kSrgbProfileName).c_str()));
  ExpectGreen(icm::OpenProfile(icm::kSrgbProfileName), kAdobeGreen);
  ExpectGreen(icm::OpenProfile(folder_.Path(icm::kSrgbProfileName)), kAdobeGreen);
}

TEST_F(IcmProfileTest, UnknownEmptyAndBrokenProfilesAreNotOpened) {
  EXPECT_FALSE(icm::OpenProfile(""));
  EXPECT_FALSE(icm::OpenProfile("monitor.icc"));
  // This file exists and can be read, so it is its content that gets refused, unlike the missing
  // monitor.icc.
  EXPECT_FALSE(icm::OpenProfile(folder_.Write("broken.icc", "not a profile")));
  EXPECT_FALSE(icm::CreateTransform(icm::OpenProfile(icm::kSrgbProfileName), nullptr, false));
}

// The file is read whole and closed before the profile is parsed: a profile in use holds no
// descriptor that a child process could inherit.
TEST_F(IcmProfileTest, AnOpenProfileHoldsNoDescriptor) {
  const icm::Profile adobe = icm::OpenProfile(icm::kAdobeRgbProfileName);
  const std::string path = folder_.Path("display.icc");
  ASSERT_TRUE(cmsSaveProfileToFile(adobe.get(), path.c_str()));
  // Counted after the save has closed its file. The profile opened next must still be alive at the
  // second count, or the comparison would prove nothing.
  const std::size_t before = OpenDescriptors();
  const icm::Profile opened = icm::OpenProfile(path);
  ExpectGreen(opened, kAdobeGreen);
  EXPECT_EQ(OpenDescriptors(), before);

  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  ExpectGreen(icm::OpenProfileFromMemory(bytes), kAdobeGreen);
  EXPECT_FALSE(icm::OpenProfileFromMemory({}));
  // A cut profile may open, since its tags are read when used, but gives no transform.
  EXPECT_FALSE(icm::CreateTransform(icm::OpenProfile(icm::kSrgbProfileName),
                                    icm::OpenProfileFromMemory(std::span(bytes).first(bytes.size() / 2)),
                                    false));
}

TEST_F(IcmProfileTest, AnOversizedFileIsNotRead) {
  const icm::Profile adobe = icm::OpenProfile(icm::kAdobeRgbProfileName);
  const std::string path = folder_.Path("large.icc");
  ASSERT_TRUE(cmsSaveProfileToFile(adobe.get(), path.c_str()));
  // Opening it at its normal size first shows that the later refusal comes from the added length.
  ASSERT_TRUE(icm::OpenProfile(path));
  // Trailing bytes do not disturb a profile's parser, so only the size refuses this one.
  std::filesystem::resize_file(path, icm::kMaxProfileBytes + 1);
  EXPECT_FALSE(icm::OpenProfile(path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  // Makes sure the whole file was read, so that the next refusal is due to its size and not to a
  // short read.
  ASSERT_EQ(bytes.size(), icm::kMaxProfileBytes + 1);
  EXPECT_FALSE(icm::OpenProfileFromMemory(bytes));
  // The limit is inclusive: exactly kMaxProfileBytes is accepted, one byte more is not.
  EXPECT_TRUE(icm::OpenProfileFromMemory(std::span(bytes).first(icm::kMaxProfileBytes)));
}

TEST_F(IcmProfileTest, BareNamesResolveInTheProfileFolder) {
  // Given without a trailing slash, so the resolver has to add the separator. TearDown restores
  // the saved folder after this change as well.
  icm::SetProfileFolder("/colour/profiles");
  EXPECT_EQ(icm::ResolvedProfilePath("monitor.icc"), "/colour/profiles/monitor.icc");
  EXPECT_EQ(icm::ResolvedProfilePath("/elsewhere/monitor.icc"), "/elsewhere/monitor.icc");
  // An empty name stays empty instead of turning into the path of the folder.
  EXPECT_EQ(icm::ResolvedProfilePath(""), "");
}

TEST_F(IcmProfileTest, TranslationKeepsTheFourthByteAndTheRowPadding) {
  const icm::Profile srgb = icm::OpenProfile(icm::kSrgbProfileName);
  const icm::Profile adobe = icm::OpenProfile(icm::kAdobeRgbProfileName);
  const icm::Transform transform = icm::CreateTransform(srgb, adobe, true);
  ASSERT_TRUE(transform);
  // Two rows of one pixel, 8 bytes apart: bytes B,G,R,A then four padding bytes.
  std::array<std::uint8_t, 12> bits = {0, 255, 0, 77, 9, 9, 9, 9, 0, 255, 0, 200};
  // The second row starts at byte 8 and the array ends with its pixel at byte 12, so treating the
  // last row as a full 8 bytes would run past the end.
  icm::TranslateBits(transform, bits.data(), 1, 2, 8);
  EXPECT_GT(bits[0], 30);   // sRGB green holds blue and red in Adobe RGB
  EXPECT_GT(bits[2], 100);
  // The fourth bytes sit at offsets 3 and 8 + 3 = 11. Their values differ, so a byte copied from
  // the wrong row would show.
  EXPECT_EQ(bits[3], 77);
  EXPECT_EQ(bits[11], 200);
  EXPECT_EQ((std::array<std::uint8_t, 4>{bits[4], bits[5], bits[6], bits[7]}),
            (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
}

}  // namespace
