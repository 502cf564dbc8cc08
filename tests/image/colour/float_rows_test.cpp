// The colour operations that read standard 32-bit pixels directly give the colours that the
// accessors give for the same picture in another layout, on random areas.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using AreaOperation =
    std::function<bool(ZoBitmap&, std::int32_t, std::int32_t, std::int32_t, std::int32_t)>;

// Control points for the stretch case, which passes their count as a literal 4.
const float kCurveX[] = {0.0f, 0.3f, 0.6f, 1.0f};
const float kCurveY[] = {0.1f, 0.5f, 0.7f, 0.95f};

// Runs each operation on the whole bitmap and then on two random areas. The lambdas take the area
// as parameters so that one table of operations serves all rounds.
TEST(FloatRows, StandardPixelsGiveWhatTheAccessorsGive) {
  const struct {
    const char* name;
    // The std::function signature fixes the lambdas' auto parameters to std::int32_t.
    AreaOperation operation;
  } cases[] = {
      {"sepia",
       [](ZoBitmap& b, auto x, auto y, auto w, auto h) { return b.Sepia(0.7f, x, y, w, h); }},
      {"brightness x, contrast",
       [](ZoBitmap& b, auto x, auto y, auto w, auto h) {
         return b.BrightnessContrast(0.2f, false, 0.5f, false, 1.0f, 1.0f, x, y, w, h);
       }},
      {"brightness +, fast contrast",
       [](ZoBitmap& b, auto x, auto y, auto w, auto h) {
         return b.BrightnessContrast(0.3f, true, -0.4f, false, 1.0f, 0.2f, x, y, w, h);
       }},
      {"hue, saturation", [](ZoBitmap& b, auto x, auto y, auto w,
                             auto h) { return b.HueSaturation(0.1f, 0.3f, x, y, w, h); }},
      {"temperature, saturation",
       [](ZoBitmap& b, auto x, auto y, auto w, auto h) {
         return b.TemperatureSaturation(0.3f, -0.2f, x, y, w, h);
       }},
      {"balance", [](ZoBitmap& b, auto x, auto y, auto w,
                     auto h) { return b.RedGreenBlueBalance(0.2f, -0.1f, 0.3f, x, y, w, h); }},
      {"stretch and brightness curve",
       [](ZoBitmap& b, auto x, auto y, auto w, auto h) {
         return b.StretchEqualise(0.4f, 0.6f, 0.5f, 0.9f, ZoBitmap::ATTRIBUTE_LUMINANCE, kCurveX,
                                  kCurveY, 4, ZoBitmap::ATTRIBUTE_BRIGHTNESS, true, 1.0f, x, y, w,
                                  h);
       }},
      {"equalise",
       [](ZoBitmap& b, auto x, auto y, auto w, auto h) {
         return b.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE, x, y, w, h);
       }},
  };
  // Both sizes are odd, so full rows leave a remainder when pixels are handled in groups of 2, 4
  // or 8.
  constexpr std::int32_t kWidth = 37;
  constexpr std::int32_t kHeight = 29;
  // The fixed seed repeats the same areas on each run. The generator is shared by all cases, so
  // inserting a case changes the areas of those after it.
  std::mt19937 random(5);
  for (const auto& c : cases) {
    for (int round = 0; round < 3; ++round) {
      // Round 0 keeps these values and covers the whole bitmap.
      std::int32_t x = 0, y = 0, w = kWidth, h = kHeight;
      if (round > 0) {
        // The corner is drawn before the size because it limits the size: x = 36 leaves only w =
        // 1. The area is thus never empty and never crosses an edge.
        x = static_cast<std::int32_t>(random() % kWidth);
        y = static_cast<std::int32_t>(random() % kHeight);
        w = 1 + static_cast<std::int32_t>(random() % (kWidth - x));
        h = 1 + static_cast<std::int32_t>(random() % (kHeight - y));
      }
      // The lambda applies the same area however often the helper calls it. The failure message
      // prints that area because it appears nowhere else.
      EXPECT_TRUE(FastPathMatchesAccessors(kWidth, kHeight,
                                           [&](ZoBitmap& b) { return c.operation(b, x, y, w, h); }))
          << c.name << " area " << x << "," << y << " " << w << "x" << h;
    }
  }
}

}  // namespace
}  // namespace picta::test
