// The AVX2 kernel of brightness then contrast against the extended-precision steps, colour by
// colour, and BrightnessContrast on standard 32-bit pictures with the kernel and without it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include <picta/image/bitmap.h>
#include <picta/image/colour/brightness_contrast_avx2.h>
#include "image/colour/photo_like.h"
#include "support/sanitizers.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

namespace bc = brightness_contrast;
using Bytes = std::array<std::uint8_t, 3>;

struct Adjustment {
  const char* name;
  float brightness;
  float contrast;
  // The most colours of a thousand the kernel may leave to the extended steps.
  int unsure;
};

// The last one takes many display values to 2 and beyond, past the gamma tables.
const Adjustment kAdjustments[] = {
    {"x1.23 then contrast", 0.2f, 0.5f, 1},
    {"darker, less contrast", -0.7f, -0.6f, 1},
    {"a little brighter, less contrast", 0.05f, -0.49f, 1},
    {"far brighter, far more contrast", 0.9f, 1.5f, 1000},
};

float Factor(const Adjustment& a) {
  return static_cast<float>(std::pow(2.0, double{1.5f * a.brightness}));
}
float Contrast(const Adjustment& a) {
  return static_cast<float>(std::pow(2.0, double{0.75f * a.contrast}));
}

const bc::ZoByteGamma& Gamma() {
  bc::EnsureGammaTables();
  static const bc::ZoByteGamma gamma;
  return gamma;
}

// The cube's colours, in fours.
TEST(BrightnessContrastAvx2Test, SureColoursAreTheExtendedStepsOwn) {
  if (!bc::UseAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  for (const Adjustment& a : kAdjustments) {
    SCOPED_TRACE(a.name);
    std::int64_t colours = 0;
    std::int64_t unsure = 0;
    std::int64_t wrong = 0;
    for (std::uint32_t c = 0; c < (1u << 24); c += test::kCubeStride * bc::kAvx2Colours) {
      bc::ZoByteQuad quad{};
      for (int i = 0; i < bc::kAvx2Colours; ++i) {
        const std::uint32_t colour = c + test::kCubeStride * static_cast<std::uint32_t>(i);
        const auto byte = [colour](int at) { return static_cast<std::uint8_t>(colour >> at); };
        quad.Colours[i] = {byte(0), byte(8), byte(16)};
      }
      const bc::ZoByteQuad source = quad;
      bc::BrightnessThenContrastAvx2(Gamma(), Factor(a), Contrast(a), quad);
      for (int i = 0; i < bc::kAvx2Colours; ++i) {
        ++colours;
        if (!quad.Sure[i]) {
          ++unsure;
        } else if (quad.Colours[i] != bc::BrightnessThenContrast(Gamma(), Factor(a), Contrast(a),
                                                                 false, source.Colours[i])) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(unsure * 1000, colours * a.unsure);
  }
}

// Each adjustment on the area of picture with the AVX2 kernel (where the processor has it)
// and without, against the extended-precision steps colour by colour.
void ExpectPixelByPixel(const ZoBitmap& picture, std::int32_t x, std::int32_t y, std::int32_t w,
                        std::int32_t h) {
  for (const Adjustment& a : kAdjustments) {
    SCOPED_TRACE(a.name);
    ZoBitmap expected(picture);
    ZoBitmap clipped(picture);
    std::int32_t cx = x, cy = y, cw = w, ch = h;
    ASSERT_TRUE(clipped.ClipArea(cx, cy, cw, ch));
    for (std::int32_t row = cy; row < cy + ch; ++row) {
      for (std::int32_t column = cx; column < cx + cw; ++column) {
        const ZoBitmap::ZoRGBA c = picture.Pixel(column, row);
        const Bytes result = bc::BrightnessThenContrast(Gamma(), Factor(a), Contrast(a), false,
                                                        {c.Blue, c.Green, c.Red});
        expected.Pixel(column, row, ZoBitmap::ZoRGBA(result[2], result[1], result[0], c.Alpha));
      }
    }
    for (const bool avx2 : {true, false}) {
      SCOPED_TRACE(avx2 ? "AVX2 where there is" : "portable");
      bc::AllowAvx2(avx2);
      ZoBitmap result(picture);
      EXPECT_TRUE(result.BrightnessContrast(a.brightness, false, a.contrast, false, 1.0f, 1.0f,
                                            x, y, w, h));
      bc::AllowAvx2(true);
      EXPECT_TRUE(test::SamePixels(result, expected));
    }
  }
}

// Random colours of every alpha, repeated so that the memo serves some, in areas of every
// kind.
TEST(BrightnessContrastAvx2Test, PicturesComeOutAsPixelByPixel) {
  std::mt19937 random(11);
  for (int round = 0; round < 6; ++round) {
    const auto draw = [&random](std::int32_t count, std::int32_t first) {
      return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count)) + first;
    };
    const std::int32_t width = draw(round < 2 ? 300 : 40, 1);
    const std::int32_t height = draw(30, 1);
    ZoBitmap picture = test::PatternBitmap(test::kLayouts[0], width, height, random());
    for (std::int32_t i = 0; i < width * height / 3; ++i) {
      const ZoBitmap::ZoRGBA repeated = picture.Pixel(draw(width, 0), draw(height, 0));
      picture.Pixel(draw(width, 0), draw(height, 0), repeated);
    }
    const std::int32_t x = draw(width + 2, -2);
    const std::int32_t y = draw(height + 2, -2);
    const std::int32_t w = draw(width + 3, -1);
    const std::int32_t h = draw(height + 3, -1);
    SCOPED_TRACE(::testing::Message() << width << " x " << height << " area " << x << "," << y
                                      << "," << w << "," << h);
    ExpectPixelByPixel(picture, x, y, w, h);
  }
}

// Photo-like pictures, whose colours the memo mostly misses, whole.
TEST(BrightnessContrastAvx2Test, PhotoLikePicturesComeOutAsPixelByPixel) {
  std::mt19937 random(23);
  for (int round = 0; round < 3; ++round) {
    const auto width = static_cast<std::int32_t>(random() % 400 + 1);
    const auto height = static_cast<std::int32_t>(random() % 150 + 1);
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    ExpectPixelByPixel(test::PhotoLikeBitmap(width, height, random()), 0, 0, -1, -1);
  }
}

}  // namespace
}  // namespace picta
