// BrightnessContrast with global contrast against a plain per-pixel loop over the accessors and
// the colour's own DEF methods, on random pictures and areas in every layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include <picta/image/bitmap.h>
#include <picta/image/tone/lookup_table.h>
#include <picta/maths/constants.h>
#include <picta/maths/vector.h>
#include "support/random_area.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::SamePixels;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

struct Adjustment {
  const char* name;
  float brightness;
  bool additive;
  float contrast;
  float quality;
};

// Brightness first over the whole area, then contrast, each stored through the accessors.
ZoBitmap Reference(const ZoBitmap& source, const Adjustment& a, std::int32_t x0, std::int32_t y0,
                   std::int32_t w, std::int32_t h) {
  ZoBitmap result(source);
  EXPECT_TRUE(result.ClipArea(x0, y0, w, h));
  const bool fast = a.quality < 0.33f;
  const float factor = a.additive ? a.brightness * 0.5f
                                  : static_cast<float>(std::pow(2.0, double{1.5f * a.brightness}));
  const float contrast = static_cast<float>(std::pow(2.0, double{0.75f * a.contrast}));
  const auto each = [&](auto step) {
    for (std::int32_t y = y0; y < y0 + h; ++y) {
      for (std::int32_t x = x0; x < x0 + w; ++x) {
        ZoRGBAHDR c = result.PixelHDR(x, y);
        step(c);
        result.PixelHDR(x, y, c);
      }
    }
  };
  // A ratio of 0 leaves its step out.
  if (a.brightness != 0.0f) each([&](ZoRGBAHDR& c) {
    if (a.additive) {
      c.Red = std::max(c.Red + factor, 0.0f);
      c.Green = std::max(c.Green + factor, 0.0f);
      c.Blue = std::max(c.Blue + factor, 0.0f);
      return;
    }
    ZoBitmap::ZoDEF d;
    c.ToDEF(d);
    if (!(numina::ZoVector3(d.D, d.E, d.F).SquaredLength() > numina::Epsilon)) return;
    c.FromDEF(ZoBitmap::ZoDEF(d.D * factor, d.E * factor, d.F * factor));
  });
  if (a.contrast != 0.0f) each([&](ZoRGBAHDR& c) {
    ZoBitmap::ZoDEF d;
    const float b = fast ? c.ToDEF(d).FastBrightness() : c.Brightness();
    c.SetBrightness((b - 0.5f) * contrast + 0.5f);
  });
  return result;
}

TEST(BrightnessContrastFastRoadTest, GivesThePerPixelStepsInEveryLayout) {
  const Adjustment adjustments[] = {
      {"x1.23 then contrast", 0.2f, false, 0.5f, 1.0f},
      {"darker, less contrast, fast", -0.7f, false, -0.6f, 0.2f},
      {"brightness only", 0.4f, false, 0.0f, 1.0f},
      {"contrast only", 0.0f, false, 0.9f, 1.0f},
      {"added brightness then contrast", 0.3f, true, 0.4f, 1.0f},
  };
  test::ForRandomPictures(16, 6, 300, 40, 20,
                          [&](const ZoBitmap& source, const test::RandomArea& area,
                              std::mt19937& random, int) {
    ZoBitmap picture(source);
    const auto somewhere = [&](const ZoRGBAHDR& c) {
      const auto draw = [&](std::int32_t size) {
        return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(size));
      };
      const std::int32_t px = draw(picture.Width);
      picture.PixelHDR(px, draw(picture.Height), c);
    };
    // Colours too dark for their DEF value to be scaled.
    for (const float v : {0.0f, 1.0f / 255.0f, 4.0f / 255.0f}) {
      somewhere(ZoRGBAHDR(v, 0.0f, v, 1.0f));
    }
    // HDR values from 2 up and below 0 leave the gamma tables' range.
    if (picture.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
      for (const float v : {2.5f, -0.25f, 7.0f, 1.999f}) {
        somewhere(ZoRGBAHDR(v, 0.5f * v, 0.3f, 1.0f));
      }
    }
    const auto [x, y, w, h] = area;
    for (const Adjustment& a : adjustments) {
      SCOPED_TRACE(a.name);
      ZoBitmap fast(picture);
      ASSERT_TRUE(fast.BrightnessContrast(a.brightness, a.additive, a.contrast, false, 1.0f,
                                          a.quality, x, y, w, h));
      EXPECT_TRUE(SamePixels(fast, Reference(picture, a, x, y, w, h)));
    }
  });
}

// Repeated colours are looked up again, and some share a memo entry; without memory for the
// memo every pixel is worked out on its own. Both must give every pixel's own result.
TEST(BrightnessContrastFastRoadTest, RepeatedColoursGiveTheirOwnResults) {
  const Adjustment a{"x1.23 then contrast", 0.2f, false, 0.5f, 1.0f};
  ZoBitmap picture;
  ASSERT_TRUE(picture.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 300, 40));
  std::mt19937 random(3);
  std::uint32_t colours[40];
  for (std::uint32_t& c : colours) c = static_cast<std::uint32_t>(random());
  // Many colours differ from another in one byte only.
  for (std::int32_t y = 0; y < picture.Height; ++y) {
    for (std::int32_t x = 0; x < picture.Width; ++x) {
      std::uint32_t c = colours[random() % 40];
      if (random() % 4 == 0) c ^= 1u << (random() % 24);
      const auto byte = [c](int shift) { return static_cast<std::uint8_t>(c >> shift); };
      picture.Pixel(x, y, ZoBitmap::ZoRGBA(byte(16), byte(8), byte(0), byte(24)));
    }
  }
  const ZoBitmap expected = Reference(picture, a, 0, 0, -1, -1);
  const std::uint32_t limit = ZoBitmap::MaxThreads(true);
  ZoBitmap::MaxThreads(1, true);
  for (const bool memo : {true, false}) {
    SCOPED_TRACE(memo ? "with the memo" : "without it");
    if (!memo) FailTableAllocations(0, 1);
    ZoBitmap fast(picture);
    EXPECT_TRUE(fast.BrightnessContrast(a.brightness, a.additive, a.contrast, false, 1.0f,
                                        a.quality));
    FailTableAllocations(0, 0);
    EXPECT_TRUE(SamePixels(fast, expected));
  }
  ZoBitmap::MaxThreads(limit, true);
}

}  // namespace
}  // namespace picta
