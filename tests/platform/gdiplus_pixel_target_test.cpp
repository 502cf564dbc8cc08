/*
 * Decodes each listed picture twice, once by the copying path of DecodeWithLayer and once into a
 * block supplied through a callback, and requires the same size and the same bytes. Target serves
 * as both callback and context: the decoder asks it for memory during the call, and the test reads
 * that memory after the image is gone. The last test covers a callback that returns null, damaged
 * files and an empty PixelTarget.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/decoder_fixtures.h"

namespace picta::test {
namespace {

// A caller's block that is filled with a marker unless it is to be cleared, so that a decoder
// which claims to write every byte but does not shows up as marker bytes.
struct Target {
  std::vector<std::uint8_t> block;
  int calls = 0;
  bool clearAsked = false;
  bool refuse = false;

  static void* Provide(void* context, std::uint32_t width, std::uint32_t height, bool clear) {
    // The context is the address of the Target that DecodeInto put in the PixelTarget, so it has
    // to outlive the decoding call.
    auto& self = *static_cast<Target*>(context);
    // Counted before the refusal, so that a refused request can be told from one that was never
    // made.
    ++self.calls;
    self.clearAsked = clear;
    if (self.refuse) return nullptr;
    // Rows are packed at four bytes a pixel: 4 x 2 pixels take 32 bytes. Widening width first
    // keeps the product out of 32-bit arithmetic.
    self.block.assign(std::size_t{width} * height * 4, clear ? 0 : 0xA5);
    return self.block.data();
  }
};

gdiplus::Status DecodeInto(const std::string& path, Target& target, std::uint32_t& width,
                           std::uint32_t& height) {
  StartDecoder();
  gdiplus::Image* image = nullptr;
  const gdiplus::PixelTarget pixels{Target::Provide, &target};
  const gdiplus::Status status = gdiplus::CreateBitmapFromFileICMInto(path.c_str(), pixels, &image);
  if (status == gdiplus::Ok) {
    gdiplus::GetImageWidth(image, &width);
    gdiplus::GetImageHeight(image, &height);
    // The pixels lie in target.block, which the Target owns, so they can still be compared after
    // the image is disposed of.
    gdiplus::DisposeImage(image);
  } else {
    EXPECT_EQ(image, nullptr);
  }
  return status;
}

struct Case {
  const char* file;
  bool clearAsked;  // the decoder may leave bytes unwritten
};

class PixelTargetFixture : public ::testing::TestWithParam<Case> {};

TEST_P(PixelTargetFixture, GivesThePixelsOfTheCopyingRoad) {
  const Case& c = GetParam();
  // Colour management is on here because the call in DecodeInto is the ICM one; without it an
  // embedded profile could make the two results differ.
  const Decoded copied = DecodeWithLayer(DataPath(c.file), true);
  ASSERT_EQ(copied.status, gdiplus::Ok);
  Target target;
  std::uint32_t width = 0, height = 0;
  ASSERT_EQ(DecodeInto(DataPath(c.file), target, width, height), gdiplus::Ok);
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.clearAsked, c.clearAsked);
  EXPECT_EQ(width, copied.width);
  EXPECT_EQ(height, copied.height);
  EXPECT_EQ(target.block, copied.bgra);
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelTargetFixture,
                         ::testing::Values(Case{"photo.jpg", false}, Case{"cmyk.jpg", false},
                                           Case{"wide_gamut_profile.jpg", false},
                                           Case{"rgba_4x2.png", false},
                                           Case{"palette_transparent.png", false},
                                           Case{"grey16.png", false},
                                           Case{"interlaced_5x9.png", true},
                                           Case{"transparent.gif", true},
                                           Case{"interlaced.gif", true},
                                           Case{"rle8.bmp", true}, Case{"bgr24.bmp", true}),
                         [](const auto& info) {
                           // Test names may not contain a dot, so photo.jpg becomes photo_jpg.
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             if (ch == '.') ch = '_';
                           }
                           return name;
                         });

TEST(GdiplusPixelTarget, RefusedBlocksAndBrokenFilesFail) {
  for (const char* file : {"photo.jpg", "rgba_4x2.png", "bgr24.bmp"}) {
    Target target;
    target.refuse = true;
    std::uint32_t width = 0, height = 0;
    EXPECT_NE(DecodeInto(DataPath(file), target, width, height), gdiplus::Ok) << file;
    // One call shows that the decoder got as far as asking for the block, and that it does not ask
    // again after a refusal.
    EXPECT_EQ(target.calls, 1) << file;
  }
  for (const char* file : {"truncated.jpg", "truncated.png", "huge_sof.jpg", "huge_ihdr.png"}) {
    Target target;
    std::uint32_t width = 0, height = 0;
    EXPECT_NE(DecodeInto(DataPath(file), target, width, height), gdiplus::Ok) << file;
  }
  StartDecoder();
  gdiplus::Image* image = nullptr;
  // The file itself decodes in the tests above, so the empty target is what this status reports.
  // DecodeInto is bypassed, hence the separate StartDecoder.
  EXPECT_EQ(gdiplus::CreateBitmapFromFileICMInto(DataPath("photo.jpg").c_str(), {}, &image),
            gdiplus::InvalidParameter);
  EXPECT_EQ(image, nullptr);
}

}  // namespace
}  // namespace picta::test
