// ReduceNoise against a plain per-pixel loop over the accessors, written from the definition of
// the median pass, on random pictures, radii, pass counts and areas in every layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/random_area.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// Index k in ascending order by k + 1 searches for the least remaining value.
template <class T>
T Selected(std::vector<T> v, std::size_t k) {
  // A selection sort stopped after k + 1 rounds, when v[0] to v[k] are final. The vector is taken
  // by value, so the swaps leave the caller's samples alone; k must be below v.size().
  for (std::size_t i = 0; i <= k; ++i) {
    std::size_t least = i;
    for (std::size_t j = i + 1; j < v.size(); ++j) {
      if (v[j] < v[least]) least = j;
    }
    std::swap(v[i], v[least]);
  }
  return v[k];
}

void ReferencePass(ZoBitmap& bitmap, int m, std::int32_t x0, std::int32_t y0, std::int32_t w,
                   std::int32_t h) {
  // All reads go to this copy. Reading from bitmap would mix pixels already written in this pass
  // into later windows.
  const ZoBitmap snapshot(bitmap);
  const bool hdr = bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  // The middle index of (2m + 1)² sorted samples: 4 of 9 for m = 1, 12 of 25 for m = 2.
  const std::size_t k = static_cast<std::size_t>(2 * m * (m + 1));
  for (std::int32_t y = y0; y < y0 + h; ++y) {
    for (std::int32_t x = x0; x < x0 + w; ++x) {
      std::vector<float> r, g, b;
      for (int dy = -m; dy <= m; ++dy) {
        for (int dx = -m; dx <= m; ++dx) {
          // Clamping repeats the border pixels, so a window holds its full count of samples even
          // at a corner and k stays a valid index.
          const std::int32_t sx = std::clamp(x + dx, 0, bitmap.Width - 1);
          const std::int32_t sy = std::clamp(y + dy, 0, bitmap.Height - 1);
          const ZoRGBAHDR c = hdr ? snapshot.PixelHDR(sx, sy) : ZoRGBAHDR(snapshot.Pixel(sx, sy));
          // Byte layouts keep the raw 0 to 255 values as floats, which makes the cast back to a
          // byte exact.
          r.push_back(hdr ? c.Red : snapshot.Pixel(sx, sy).Red);
          g.push_back(hdr ? c.Green : snapshot.Pixel(sx, sy).Green);
          b.push_back(hdr ? c.Blue : snapshot.Pixel(sx, sy).Blue);
        }
      }
      if (hdr) {
        // The channels are selected independently, so the result may be a colour that no source
        // pixel has. Alpha is copied, not filtered.
        bitmap.PixelHDR(x, y, ZoRGBAHDR(Selected(r, k), Selected(g, k), Selected(b, k),
                                        snapshot.PixelHDR(x, y).Alpha));
      } else {
        const auto byte = [](float v) { return static_cast<std::uint8_t>(v); };
        bitmap.Pixel(x, y, ZoRGBA(byte(Selected(r, k)), byte(Selected(g, k)),
                                  byte(Selected(b, k)), snapshot.Pixel(x, y).Alpha));
      }
    }
  }
}

TEST(MedianFastRoadTest, GivesThePerPixelMediansInEveryLayout) {
  test::ForRandomPictures(9, 10, 300, 30, 20,
                          [](const ZoBitmap& source, const test::RandomArea& area,
                             std::mt19937& random, int) {
    // Radii 1 to 3: the networks and the gathering road.
    const float ratio = 0.5f + static_cast<float>(random() % 14) * 0.25f;
    const auto passes = static_cast<std::int32_t>(1 + random() % 2);
    SCOPED_TRACE(::testing::Message() << "ratio " << ratio << " passes " << passes);
    auto [x, y, w, h] = area;
    ZoBitmap fast(source);
    ASSERT_TRUE(fast.ReduceNoise(ratio, passes, x, y, w, h));
    ZoBitmap reference(source);
    // ReferencePass loops over the area exactly as given, so the area is clipped here first;
    // ReduceNoise above receives it unclipped.
    ASSERT_TRUE(reference.ClipArea(x, y, w, h));
    for (std::int32_t pass = 0; pass < passes; ++pass) {
      // The ratio is cut to a whole radius of at least 1: 0.5 gives 1 and 3.75 gives 3. Each call
      // takes a new snapshot, so the second pass filters the first one's result.
      ReferencePass(reference, std::max(1, static_cast<int>(ratio)), x, y, w, h);
    }
    EXPECT_TRUE(SamePixels(fast, reference));
  });
}

}  // namespace
}  // namespace picta
