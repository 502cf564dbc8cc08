// Smooth against a plain per-pixel loop over the accessors, written from the definition of the
// tent kernel and the edge test, on random pictures, ratios and areas in every layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include "image/filters/smooth_reference.h"
#include "support/random_area.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::ReferenceSmooth;
using test::SamePixels;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

TEST(SmoothFastRoadTest, GivesThePerPixelSumsInEveryLayout) {
  // Some rows longer than the runs the kernel sums at a time.
  test::ForRandomPictures(25, 10, 600, 40, 30,
                          [](const ZoBitmap& source, const test::RandomArea& area,
                             std::mt19937& random, int round) {
    const float ratio = 0.25f + static_cast<float>(random() % 12) * 0.25f;
    const float edges = round % 2 == 0 ? 0.0f : static_cast<float>(random() % 8) * 0.25f + 0.1f;
    SCOPED_TRACE(::testing::Message() << "ratio " << ratio << " edges " << edges);
    const auto [x, y, w, h] = area;
    ZoBitmap fast(source);
    ASSERT_TRUE(fast.Smooth(ratio, edges, x, y, w, h));
    EXPECT_TRUE(SamePixels(fast, ReferenceSmooth(source, ratio, edges, x, y, w, h)));
  });
}

// Taps of weight 0 still count on HDR bitmaps, where an infinite neighbour makes a NaN of them.
TEST(SmoothFastRoadTest, AnInfiniteHdrNeighbourReachesThroughZeroWeights) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 11, 11, 2, 1, 0, 3));
  const float inf = INFINITY;
  bitmap.PixelHDR(0, 0, ZoRGBAHDR(inf, inf, inf, inf));
  const ZoBitmap source(bitmap);
  // smoothRatio 2.5: k = 5, R = 6; the corner (-5, -5) of (5, 5) lies outside the radius.
  ASSERT_TRUE(bitmap.Smooth(2.5f, 0.0f));
  EXPECT_TRUE(std::isnan(bitmap.PixelHDR(5, 5).Red));
  EXPECT_TRUE(SamePixels(bitmap, ReferenceSmooth(source, 2.5f, 0.0f, -1, -1, -1, -1)));
}

}  // namespace
}  // namespace picta
