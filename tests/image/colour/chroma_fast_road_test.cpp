// HueSaturation and TemperatureSaturation against a plain per-pixel loop over the accessors
// and the colour's own L*a*b* methods, on random pictures and areas in every layout, and on
// pictures whose colours repeat and crowd the memo of standard 32-bit pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/colour/chroma.h>
#include <picta/maths/constants.h>
#include "image/colour/photo_like.h"
#include "image/colour/saturation_table.h"
#include "support/random_area.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::SamePixels;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;


struct Adjustment {
  const char* name;
  bool temperature;
  float first;
  float saturation;
};

const Adjustment kAdjustments[] = {
    {"hue +18, saturation x1.3", false, 0.1f, 0.3f},
    {"hue -150 only", false, -0.83f, 0.0f},
    {"less saturated only", false, 0.0f, -0.6f},
    {"warmer, more saturated", true, 0.4f, 0.5f},
    {"cooler only", true, -0.7f, 0.0f},
};

ZoBitmap Reference(const ZoBitmap& source, const Adjustment& a, std::int32_t x0, std::int32_t y0,
                   std::int32_t w, std::int32_t h) {
  ZoBitmap result(source);
  EXPECT_TRUE(result.ClipArea(x0, y0, w, h));
  const std::vector<float> entries = test::SaturationTable(a.saturation);
  const ZoChromaTable table = MakeChromaTable(entries.data(), test::kSaturationTableSize);
  const float shift = a.first * 0.25f;
  for (std::int32_t y = y0; y < y0 + h; ++y) {
    for (std::int32_t x = x0; x < x0 + w; ++x) {
      ZoRGBAHDR c = result.PixelHDR(x, y);
      if (a.temperature && a.first != 0.0f) {
        c.Blue *= 1.0f - shift;
        c.Red *= 1.0f + shift;
      }
      if (!a.temperature || a.saturation != 0.0f) {
        ZoBitmap::ZoCIELAB lab;
        c.ToCIELAB(lab);
        if (!a.temperature && a.first != 0.0f) {
          ZoBitmap::ZoDEF plane(0.0f, lab.A, lab.B);
          plane.SetHue(plane.Hue() + a.first * numina::PI);
          lab.A = plane.E;
          lab.B = plane.F;
        }
        if (a.saturation != 0.0f) ScaleChroma(lab, table, true);
        c.FromCIELAB(lab);
      }
      result.PixelHDR(x, y, c);
    }
  }
  return result;
}

bool Adjust(ZoBitmap& bitmap, const Adjustment& a, std::int32_t x, std::int32_t y,
            std::int32_t w, std::int32_t h) {
  return a.temperature ? bitmap.TemperatureSaturation(a.first, a.saturation, x, y, w, h)
                       : bitmap.HueSaturation(a.first, a.saturation, x, y, w, h);
}

// Each adjustment of the list on the area of source against the per-pixel steps.
template <class Adjustments>
void ExpectPerPixelSteps(const ZoBitmap& source, const test::RandomArea& area,
                         const Adjustments& adjustments) {
  const auto [x, y, w, h] = area;
  for (const Adjustment& a : adjustments) {
    SCOPED_TRACE(a.name);
    ZoBitmap fast(source);
    ASSERT_TRUE(Adjust(fast, a, x, y, w, h));
    EXPECT_TRUE(SamePixels(fast, Reference(source, a, x, y, w, h)));
  }
}

TEST(ChromaFastRoadTest, GivesThePerPixelStepsInEveryLayout) {
  test::ForRandomPictures(21, 3, 200, 40, 20,
                          [&](const ZoBitmap& source, const test::RandomArea& area,
                              std::mt19937&, int) {
                            ExpectPerPixelSteps(source, area, kAdjustments);
                          });
}

// Photo-like pictures, whose colours the memo mostly misses, in random areas: the double road
// and the memo's hits together give every pixel its own result; hues turned past the angles
// the double road takes go the extended road.
TEST(ChromaFastRoadTest, PhotoLikePicturesGiveThePerPixelSteps) {
  std::vector<Adjustment> adjustments(std::begin(kAdjustments), std::end(kAdjustments));
  adjustments.push_back({"hue +5400, saturation x1.3", false, 30.0f, 0.3f});
  std::mt19937 random(41);
  const auto draw = [&random](std::int32_t count, std::int32_t first) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count)) + first;
  };
  for (int round = 0; round < 4; ++round) {
    const std::int32_t width = draw(300, 1);
    const std::int32_t height = draw(120, 1);
    const ZoBitmap picture = test::PhotoLikeBitmap(width, height, random());
    const test::RandomArea area{draw(width + 2, -2), draw(height + 2, -2), draw(width + 3, -1),
                                draw(height + 3, -1)};
    SCOPED_TRACE(::testing::Message() << width << " x " << height << " " << area);
    ExpectPerPixelSteps(picture, area, adjustments);
  }
}

// Half the pixels copied, byte for byte, from others, so that the memo serves them, in every
// layout; small areas get small memos, whose sets are soon full.
TEST(ChromaFastRoadTest, RepeatedPixelsGiveTheirOwnResultsInEveryLayout) {
  test::ForRandomPictures(
      31, 3, 300, 60, 30,
      [&](const ZoBitmap& source, const test::RandomArea& area, std::mt19937& random, int) {
        ZoBitmap picture(source);
        const std::int32_t bytes = picture.PixelFormatDescriptor.BitsPerPixel / 8;
        const auto draw = [&random](std::int32_t size) {
          return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(size));
        };
        for (std::int32_t i = 0; i < picture.Width * picture.Height / 2; ++i) {
          const std::int32_t fromX = draw(picture.Width);
          const std::uint8_t* from = picture.PixelAddress(fromX, draw(picture.Height));
          const std::int32_t toX = draw(picture.Width);
          std::uint8_t* to = picture.PixelAddress(toX, draw(picture.Height));
          std::memmove(to, from, static_cast<std::size_t>(bytes));
        }
        const auto [x, y, w, h] = area;
        for (const Adjustment& a : {kAdjustments[0], kAdjustments[3]}) {
          SCOPED_TRACE(a.name);
          ZoBitmap fast(picture);
          ASSERT_TRUE(Adjust(fast, a, x, y, w, h));
          EXPECT_TRUE(SamePixels(fast, Reference(picture, a, x, y, w, h)));
        }
      });
}

// A standard 32-bit picture of colours from a pool: some differ from another in one byte
// only. A large pool has more colours than the memo holds, so that entries are replaced and
// colours come back after theirs was dropped, and so few repeats that rows go without the
// memo. Alpha varies independently and must be kept.
ZoBitmap RepeatedColours(std::int32_t width, std::int32_t height, std::size_t pool,
                         std::uint32_t seed) {
  ZoBitmap picture;
  EXPECT_TRUE(picture.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height));
  std::mt19937 random(seed);
  std::vector<std::uint32_t> colours(pool);
  for (std::uint32_t& c : colours) c = static_cast<std::uint32_t>(random());
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t c = colours[random() % pool];
      if (random() % 4 == 0) c ^= 1u << (random() % 24);
      const auto byte = [c](int shift) { return static_cast<std::uint8_t>(c >> shift); };
      picture.Pixel(x, y, ZoBitmap::ZoRGBA(byte(16), byte(8), byte(0),
                                           static_cast<std::uint8_t>(random())));
    }
  }
  return picture;
}

TEST(ChromaFastRoadTest, RepeatedColoursGiveTheirOwnResults) {
  const std::uint32_t limit = ZoBitmap::MaxThreads(true);
  ZoBitmap::MaxThreads(1, true);
  struct Picture {
    const char* name;
    std::int32_t width, height;
    std::size_t pool;
  };
  for (const Picture& p : {Picture{"few colours", 300, 40, 40},
                           Picture{"more than the memo holds", 600, 500, 120000}}) {
    SCOPED_TRACE(p.name);
    const ZoBitmap picture = RepeatedColours(p.width, p.height, p.pool, 5);
    for (const Adjustment& a : {kAdjustments[0], kAdjustments[3]}) {
      SCOPED_TRACE(a.name);
      ZoBitmap fast(picture);
      EXPECT_TRUE(Adjust(fast, a, 0, 0, -1, -1));
      EXPECT_TRUE(SamePixels(fast, Reference(picture, a, 0, 0, -1, -1)));
    }
  }
  ZoBitmap::MaxThreads(limit, true);
}

}  // namespace
}  // namespace picta
