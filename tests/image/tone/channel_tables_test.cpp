// The operations that look 8-bit channels up in tables give, in every layout, the bytes of the
// plain per-pixel float path on random pictures and random areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/conversion_fixtures.h"
#include "support/test_bitmaps.h"

namespace picta::test {
namespace {

using AreaOperation =
    std::function<bool(ZoBitmap&, std::int32_t, std::int32_t, std::int32_t, std::int32_t)>;
using ChannelMap = std::function<float(float)>;

// The straightforward road: every pixel of the area read as floats, each of Blue, Green and
// Red mapped (Alpha too when alpha is set), written back.
void MapEveryPixel(ZoBitmap& bitmap, std::int32_t x0, std::int32_t y0, std::int32_t width,
                   std::int32_t height, const ChannelMap& map, bool alpha) {
  for (std::int32_t y = y0; y < y0 + height; ++y) {
    for (std::int32_t x = x0; x < x0 + width; ++x) {
      ZoRGBAHDR c = bitmap.PixelHDR(x, y);
      c.Blue = map(c.Blue);
      c.Green = map(c.Green);
      c.Red = map(c.Red);
      if (alpha) c.Alpha = map(c.Alpha);
      bitmap.PixelHDR(x, y, c);
    }
  }
}

// Random pictures of every layout and random areas inside them (the whole picture among
// them): the operation must give exactly what the reference gives.
void ExpectSameAsEveryPixel(const AreaOperation& operation, const ChannelMap& map, bool alpha) {
  std::mt19937 random(7);
  constexpr std::int32_t kWidth = 37;
  constexpr std::int32_t kHeight = 29;
  for (const Layout& layout : kLayouts) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      const ZoBitmap source = PatternBitmap(layout, kWidth, kHeight, seed);
      std::int32_t x = 0, y = 0, width = kWidth, height = kHeight;
      if (seed > 1) {
        x = static_cast<std::int32_t>(random() % kWidth);
        y = static_cast<std::int32_t>(random() % kHeight);
        width = 1 + static_cast<std::int32_t>(random() % (kWidth - x));
        height = 1 + static_cast<std::int32_t>(random() % (kHeight - y));
      }
      SCOPED_TRACE(::testing::Message()
                   << layout.name << " area " << x << "," << y << " " << width << "x" << height);
      ZoBitmap expected(source);
      MapEveryPixel(expected, x, y, width, height, map, alpha);
      ZoBitmap actual(source);
      ASSERT_TRUE(operation(actual, x, y, width, height));
      EXPECT_TRUE(SamePixels(actual, expected));
    }
  }
}

// x^e as the gamma operation takes it: from a table of n entries, entry i the power at
// i x (1 / n), for 0 <= x < 1; the power itself elsewhere; 0 for a negative x unless e is
// whole.
ChannelMap GammaMap(float exponent, std::int32_t n) {
  return [exponent, n](float x) {
    const auto power = [exponent](float v) {
      return static_cast<float>(std::pow(double{v}, double{exponent}));
    };
    if (x < 0.0f) return std::trunc(exponent) == exponent ? power(x) : 0.0f;
    if (n > 0 && x < 1.0f) {
      const auto index = std::min(static_cast<std::int32_t>(x * static_cast<float>(n)), n - 1);
      return power(static_cast<float>(index) * (1.0f / static_cast<float>(n)));
    }
    return power(x);
  };
}

TEST(ChannelTables, GammaGivesThePerPixelPowersInEveryLayout) {
  const struct {
    float ratio;
    float quality;
    float exponent;
  } cases[] = {
      {0.2f, 1.0f, 1.0f / 1.5f},
      {-0.4f, 0.5f, 2.0f},        // a whole exponent
      {1.0f, 0.0f, 1.0f / 3.5f},  // no table
      {-1.0f, 0.3f, 3.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ratio " << c.ratio << " quality " << c.quality);
    const auto n = static_cast<std::int32_t>(c.quality * 65536.0f * c.quality);
    ExpectSameAsEveryPixel([&](ZoBitmap& b, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::int32_t h) { return b.Gamma(c.ratio, c.quality, x, y, w, h); },
                           GammaMap(c.exponent, n), false);
  }
}

// A curve on colour channels without a stretch: each channel reads the curve table at
// (size - 1) x value, rounded down and kept inside the table.
TEST(ChannelTables, ChannelCurvesGiveThePerPixelCurveInEveryLayout) {
  const float horizontal[] = {0.0f, 0.2f, 0.45f, 0.8f, 1.0f};
  const float vertical[] = {0.05f, 0.3f, 0.4f, 0.9f, 0.85f};
  constexpr float kQuality = 0.5f;
  const std::int32_t size = 16384;
  std::vector<float> table(size);
  ASSERT_TRUE(ZoBitmap::BuildCurveTable(horizontal, vertical, 5, 1.0f, table.data(), size));
  const ChannelMap curve = [&](float x) {
    const float position = static_cast<float>(size - 1) * x;
    const std::int32_t index =
        !(position >= 1.0f) ? 0 : std::min(static_cast<std::int32_t>(position), size - 1);
    return table[index];
  };
  const ChannelMap unchanged = [](float x) { return x; };
  const struct {
    ZoBitmap::ZoColourAttribute attribute;
    bool curves;
    bool alpha;
  } cases[] = {
      {ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE, true, false},
      {ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE_ALPHA, true, true},
      {ZoBitmap::ATTRIBUTE_HUE, false, false},  // no curve given: nothing but the float path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "attribute " << c.attribute);
    ExpectSameAsEveryPixel(
        [&](ZoBitmap& b, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
          return b.StretchEqualise(0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS,
                                   horizontal, vertical, c.curves ? 5 : 0, c.attribute, true,
                                   kQuality, x, y, w, h);
        },
        c.curves ? curve : unchanged, c.alpha);
  }
}

// One channel at a time: the others keep their bytes as the float path leaves them.
TEST(ChannelTables, ASingleChannelCurveLeavesTheOtherChannels) {
  const float horizontal[] = {0.0f, 0.3f, 0.7f, 1.0f};
  const float vertical[] = {1.0f, 0.6f, 0.3f, 0.0f};
  const ZoBitmap source = PatternBitmap(kLayouts[0], 16, 9, 3);
  const struct {
    ZoBitmap::ZoColourAttribute attribute;
    int changed;  // 0 Blue, 1 Green, 2 Red, 3 Alpha, as stored
  } cases[] = {{ZoBitmap::ATTRIBUTE_BLUE, 0},
               {ZoBitmap::ATTRIBUTE_GREEN, 1},
               {ZoBitmap::ATTRIBUTE_RED, 2},
               {ZoBitmap::ATTRIBUTE_ALPHA, 3}};
  for (const auto& c : cases) {
    ZoBitmap bitmap(source);
    ASSERT_TRUE(bitmap.StretchEqualise(0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS,
                                       horizontal, vertical, 4, c.attribute, false, 0.25f));
    std::int64_t changed = 0;
    for (std::int64_t i = 0; i < bitmap.NumPixelBytes(); ++i) {
      if (bitmap.Pixels[i] == source.Pixels[i]) continue;
      EXPECT_EQ(i % 4, c.changed) << "byte " << i << " attribute " << c.attribute;
      ++changed;
    }
    // The falling curve changes most values of its channel.
    EXPECT_GT(changed, bitmap.Width * bitmap.Height / 2) << c.attribute;
  }
}

}  // namespace
}  // namespace picta::test
