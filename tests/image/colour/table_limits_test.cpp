// Tables sized by quality have a ceiling, a failed table is a refusal, and powers of negative
// values are real wherever the exponent is whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include <picta/image/bitmap.h>
#include <picta/image/tone/lookup_table.h>
#include "support/conversion_fixtures.h"
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using Operation = std::function<bool(ZoBitmap&)>;

const float kCurveX[] = {0.0f, 0.3f, 0.7f, 1.0f};
const float kCurveY[] = {0.0f, 0.4f, 0.8f, 1.0f};

bool Curve(ZoBitmap& b, float quality) {
  return b.StretchEqualise(0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kCurveX, kCurveY,
                           4, ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE, false, quality);
}

bool LocalContrast(ZoBitmap& b, float quality) {
  return b.BrightnessContrast(0.0f, false, 0.5f, true, 1.0f, quality);
}

// Quality 16 (gamma, curves) and 64 (local contrast) ask for 2^24 entries, the most a float
// position can address one by one; just beyond, and far beyond (181 asks for 2^31 entries,
// 8 GiB), the operations refuse and leave the bitmap as it was. Ordinary qualities work.
TEST(QualityTables, SizesBeyondTheCeilingAreRefused) {
  const struct {
    const char* name;
    std::function<bool(ZoBitmap&, float)> operation;
    float ceiling;
  } cases[] = {
      {"gamma", [](ZoBitmap& b, float q) { return b.Gamma(0.5f, q); }, 16.0f},
      {"curve", Curve, 16.0f},
      {"local contrast", LocalContrast, 64.0f},
  };
  for (const auto& c : cases) {
    for (const Layout& layout : {kLayouts[0], kLayouts[1]}) {
      SCOPED_TRACE(::testing::Message() << c.name << " " << layout.name);
      const ZoBitmap source = PatternBitmap(layout, 6, 5);
      for (const float quality :
           {std::nextafter(c.ceiling, 1e9f), c.ceiling * 1.5f, 181.0f, 1e30f}) {
        ZoBitmap bitmap(source);
        EXPECT_FALSE(c.operation(bitmap, quality)) << quality;
        EXPECT_TRUE(SamePixels(bitmap, source)) << quality;
      }
      ZoBitmap bitmap(source);
      EXPECT_TRUE(c.operation(bitmap, 1.0f));
      EXPECT_FALSE(SamePixels(bitmap, source));
    }
  }
}

// The saturation curve's table is built from a curve whose arrays are allocated: when they
// cannot be, the operation is refused instead of running with a table of zeros.
TEST(QualityTables, AChromaCurveThatCannotBeBuiltIsARefusal) {
  const Operation operations[] = {
      [](ZoBitmap& b) { return b.HueSaturation(0.0f, 0.5f); },
      [](ZoBitmap& b) { return b.TemperatureSaturation(0.0f, 0.5f); },
  };
  for (const Operation& operation : operations) {
    const ZoBitmap source = PatternBitmap(kLayouts[0], 8, 4);
    ZoBitmap bitmap(source);
    // The chroma table itself is granted; the curve's first array is not.
    FailTableAllocations(1, 1);
    EXPECT_FALSE(operation(bitmap));
    FailTableAllocations(0, 0);
    EXPECT_TRUE(SamePixels(bitmap, source));
    EXPECT_TRUE(operation(bitmap));
  }
}

// An HDR value below 0 keeps a real power when the exponent is whole (gamma ratio -0.4 gives
// exponent 2, -0.8 gives 3) and becomes 0 when it is not.
TEST(QualityTables, NegativeValuesKeepWholePowers) {
  const struct {
    float ratio;
    float quality;
    float expected;
  } cases[] = {
      {-0.4f, 1.0f, 0.25f},    // (-0.5)^2
      {-0.8f, 0.0f, -0.125f},  // (-0.5)^3, no table
      {-1.0f, 1.0f, 0.0f},     // exponent 3.5
      {0.2f, 1.0f, 0.0f},      // exponent 1 / 1.5
  };
  for (const auto& c : cases) {
    ZoBitmap bitmap = MakeHdr(
        1, 1, [](std::int32_t, std::int32_t) { return ZoRGBAHDR(-0.5f, 0.25f, -2.0f, 1.0f); });
    ASSERT_TRUE(bitmap.Gamma(c.ratio, c.quality));
    const ZoRGBAHDR p = bitmap.PixelHDR(0, 0);
    EXPECT_FLOAT_EQ(p.Red, c.expected) << c.ratio;
    const float exponent = 1.0f - 2.5f * c.ratio;
    if (c.ratio < 0.0f && std::trunc(exponent) == exponent) {
      EXPECT_FLOAT_EQ(p.Blue, std::pow(-2.0f, exponent)) << c.ratio;
    }
  }
}

}  // namespace
}  // namespace picta::test
