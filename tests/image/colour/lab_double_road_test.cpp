// The double-precision L*a*b* road against the colour's own extended-precision methods over the
// colour cube, the bound it takes for the double sine and cosine, and HueSaturation and
// TemperatureSaturation over the cube against a plain per-pixel loop.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/colour/brightness_contrast_avx2.h>
#include <picta/image/colour/brightness_contrast_pixels.h>
#include <picta/image/colour/chroma.h>
#include <picta/image/colour/lab_double_road.h>
#include <picta/image/colour/lab_double_road_avx2.h>
#include <picta/maths/constants.h>
#include "image/colour/saturation_table.h"
#include "support/sanitizers.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

namespace road = lab_double_road;
using Bytes = std::array<std::uint8_t, 3>;
using ZoCIELAB = ZoBitmap::ZoCIELAB;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

constexpr std::uint32_t kStride = test::kCubeStride;

Bytes CubeColour(std::uint32_t colour) {
  return {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
          static_cast<std::uint8_t>(colour >> 16)};
}

ZoRGBAHDR FloatColour(const Bytes& b) { return ZoRGBAHDR(ZoBitmap::ZoRGBA(b[2], b[1], b[0], 255)); }

Bytes BytesOf(const ZoRGBAHDR& c) {
  const ZoBitmap::ZoRGBA bytes(c);
  return {bytes.Blue, bytes.Green, bytes.Red};
}

bool SameBits(const ZoCIELAB& a, const ZoCIELAB& b) {
  return std::bit_cast<std::uint32_t>(a.L) == std::bit_cast<std::uint32_t>(b.L) &&
         std::bit_cast<std::uint32_t>(a.A) == std::bit_cast<std::uint32_t>(b.A) &&
         std::bit_cast<std::uint32_t>(a.B) == std::bit_cast<std::uint32_t>(b.B);
}

const brightness_contrast::ZoByteGamma& Gamma() {
  brightness_contrast::EnsureGammaTables();
  static const brightness_contrast::ZoByteGamma gamma;
  return gamma;
}

// Each step of the road over the cube: where it is sure, its floats and bytes are those
// of the extended-precision methods; it is unsure of hardly any colour.
TEST(LabDoubleRoadTest, SureStepsAreTheExtendedMethodsOwn) {
  const float* linear = Gamma().Linear;
  const std::vector<float> entries = test::SaturationTable(0.3f);
  const ZoChromaTable table = MakeChromaTable(entries.data(), test::kSaturationTableSize);
  std::int64_t colours = 0, unsure = 0, wrong = 0;
  for (std::uint32_t colour = 0; colour < (1u << 24); colour += kStride) {
    ++colours;
    const Bytes bytes = CubeColour(colour);
    ZoCIELAB exact;
    FloatColour(bytes).ToCIELAB(exact);
    ZoCIELAB lab;
    if (!road::LabOfLinear(linear[bytes[2]], linear[bytes[1]], linear[bytes[0]], lab)) {
      ++unsure;
      continue;
    }
    if (!SameBits(lab, exact)) ++wrong;
    ZoBitmap::ZoDEF plane(0.0f, exact.A, exact.B);
    if (std::bit_cast<std::uint32_t>(road::Hue(exact)) !=
        std::bit_cast<std::uint32_t>(plane.Hue())) {
      ++wrong;
    }
    // Turned by a different angle for each colour, then scaled in chroma.
    const float angle = plane.Hue() + static_cast<float>(colour % 97) * 0.13f - 6.0f;
    plane.SetHue(angle);
    ZoCIELAB turned = exact;
    if (!road::SetHue(turned, angle)) {
      ++unsure;
      continue;
    }
    if (std::bit_cast<std::uint32_t>(turned.A) != std::bit_cast<std::uint32_t>(plane.E) ||
        std::bit_cast<std::uint32_t>(turned.B) != std::bit_cast<std::uint32_t>(plane.F)) {
      ++wrong;
    }
    ZoCIELAB scaled(exact.L, plane.E, plane.F);
    ScaleChroma(scaled, table, true);
    ZoRGBAHDR back;
    back.FromCIELAB(scaled);
    Bytes result;
    if (!road::BytesOfLab(scaled, result)) {
      ++unsure;
      continue;
    }
    if (result != BytesOf(back)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(unsure * 10000, colours);
}

// The four-colour steps over the cube, four neighbours at a time.
TEST(LabDoubleRoadTest, Avx2StepsAreTheExtendedMethodsOwn) {
  if (!brightness_contrast::UseAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  constexpr int kFour = road::kAvx2Colours;
  const float* linear = Gamma().Linear;
  const std::vector<float> entries = test::SaturationTable(-0.4f);
  const ZoChromaTable table = MakeChromaTable(entries.data(), test::kSaturationTableSize);
  std::int64_t colours = 0, unsure = 0, wrong = 0;
  for (std::uint32_t first = 0; first < (1u << 24); first += kStride * kFour) {
    float red[kFour], green[kFour], blue[kFour];
    ZoCIELAB exact[kFour];
    for (int i = 0; i < kFour; ++i) {
      const Bytes bytes =
          CubeColour((first + kStride * static_cast<std::uint32_t>(i)) % (1u << 24));
      red[i] = linear[bytes[2]];
      green[i] = linear[bytes[1]];
      blue[i] = linear[bytes[0]];
      FloatColour(bytes).ToCIELAB(exact[i]);
    }
    ZoCIELAB lab[kFour];
    const int labSure = road::LabOfLinearAvx2(red, green, blue, lab);
    // Back from the exact values, scaled in chroma.
    ZoCIELAB scaled[kFour];
    Bytes expected[kFour];
    for (int i = 0; i < kFour; ++i) {
      scaled[i] = exact[i];
      ScaleChroma(scaled[i], table, true);
      ZoRGBAHDR back;
      back.FromCIELAB(scaled[i]);
      expected[i] = BytesOf(back);
    }
    Bytes result[kFour];
    const int bytesSure = road::BytesOfLabAvx2(scaled, result);
    for (int i = 0; i < kFour; ++i) {
      colours += 2;
      if ((labSure >> i & 1) == 0) {
        ++unsure;
      } else if (!SameBits(lab[i], exact[i])) {
        ++wrong;
      }
      if ((bytesSure >> i & 1) == 0) {
        ++unsure;
      } else if (result[i] != expected[i]) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(unsure * 10000, colours);
}

// The road takes the double sine and cosine to be within 2^-47 of the extended ones, relative
// to the result; they are checked here with a margin of eight, over angles spread across the
// range the road takes and crowded near the zeros, where the relative error grows most.
TEST(LabDoubleRoadTest, DoubleSineAndCosineStayWithinTheirBound) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> anywhere(-64.0f, 64.0f);
  std::vector<float> angles;
  for (int i = 0; i < 200000; ++i) angles.push_back(anywhere(random));
  for (int k = -40; k <= 40; ++k) {
    float near = static_cast<float>(k * (numina::PI / 2.0L));
    for (int i = 0; i < 64; ++i) {
      angles.push_back(near);
      angles.push_back(-near);
      near = std::nextafter(near, 100.0f);
    }
  }
  for (float v = 1e-30f; v < 1.0f; v *= 1.37f) angles.push_back(v);
  double worst = 0.0;
  for (const float angle : angles) {
    const long double e = std::cos(static_cast<long double>(angle));
    const long double f = std::sin(static_cast<long double>(angle));
    const double de = std::cos(double{angle});
    const double df = std::sin(double{angle});
    if (e != 0.0L) worst = std::max(worst, static_cast<double>(std::fabs((de - e) / e)));
    if (f != 0.0L) worst = std::max(worst, static_cast<double>(std::fabs((df - f) / f)));
  }
  EXPECT_LE(worst, 0x1p-50);
}

struct Adjustment {
  const char* name;
  bool temperature;
  float first;
  float saturation;
};

// The cube's colours as the pixels of one picture, alpha at random.
ZoBitmap CubePicture() {
  constexpr std::int32_t kWidth = 1024;
  const std::uint32_t count = ((1u << 24) + kStride - 1) / kStride;
  const auto height = static_cast<std::int32_t>((count + kWidth - 1) / kWidth);
  ZoBitmap picture;
  EXPECT_TRUE(picture.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kWidth, height));
  std::mt19937 random(29);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kWidth * height); ++i) {
    const Bytes b = CubeColour((i % count) * kStride);
    picture.Pixel(static_cast<std::int32_t>(i % kWidth), static_cast<std::int32_t>(i / kWidth),
                  ZoBitmap::ZoRGBA(b[2], b[1], b[0], static_cast<std::uint8_t>(random())));
  }
  return picture;
}

// The operation on the cube's colours against the colour methods pixel by pixel, with the
// four-colour steps (where the processor has AVX2) and without.
TEST(LabDoubleRoadTest, OperationsGiveTheColourMethodsBytesOverTheCube) {
  const ZoBitmap picture = CubePicture();
  const Adjustment adjustments[] = {
      {"hue +18, saturation x1.3", false, 0.1f, 0.3f},
      {"hue -150, less saturated", false, -0.83f, -0.6f},
      {"warmer, more saturated", true, 0.4f, 0.5f},
      {"cooler, a little more saturated", true, -0.7f, 0.2f},
  };
  for (const Adjustment& a : adjustments) {
    SCOPED_TRACE(a.name);
    const std::vector<float> entries = test::SaturationTable(a.saturation);
    const ZoChromaTable table = MakeChromaTable(entries.data(), test::kSaturationTableSize);
    const float shift = a.first * 0.25f;
    ZoBitmap expected(picture);
    for (std::int32_t y = 0; y < expected.Height; ++y) {
      for (std::int32_t x = 0; x < expected.Width; ++x) {
        ZoRGBAHDR c = expected.PixelHDR(x, y);
        if (a.temperature) {
          c.Blue *= 1.0f - shift;
          c.Red *= 1.0f + shift;
        }
        ZoCIELAB lab;
        c.ToCIELAB(lab);
        if (!a.temperature) {
          ZoBitmap::ZoDEF plane(0.0f, lab.A, lab.B);
          plane.SetHue(plane.Hue() + a.first * numina::PI);
          lab.A = plane.E;
          lab.B = plane.F;
        }
        ScaleChroma(lab, table, true);
        c.FromCIELAB(lab);
        expected.PixelHDR(x, y, c);
      }
    }
    for (const bool avx2 : {true, false}) {
      SCOPED_TRACE(avx2 ? "AVX2 where there is" : "portable");
      brightness_contrast::AllowAvx2(avx2);
      ZoBitmap result(picture);
      EXPECT_TRUE(a.temperature ? result.TemperatureSaturation(a.first, a.saturation)
                                : result.HueSaturation(a.first, a.saturation));
      brightness_contrast::AllowAvx2(true);
      EXPECT_TRUE(test::SamePixels(result, expected));
    }
  }
}

}  // namespace
}  // namespace picta
