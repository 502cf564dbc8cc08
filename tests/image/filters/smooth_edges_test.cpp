// Smooth with edges spared, its SSE2 and AVX2 sums alike, against the per-pixel loop on
// pictures that look like photographs: smooth shading, hard-edged shapes and grain of each
// channel's own, so that the edge test weighs neighbours anywhere between 0 and fully.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <picta/image/bitmap.h>
#include <picta/image/filters/smooth_edges.h>
#include "image/filters/smooth_reference.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::ReferenceSmooth;
using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// Shading across the picture, two rectangles of flat colour and grain of up to +-grain levels
// drawn for each channel; HDR pictures also get values above 1, which the edge test clamps.
ZoBitmap PhotoLike(const Layout& layout, std::int32_t width, std::int32_t height,
                   std::mt19937& random, int grain = 6) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(layout.format, layout.bitsPerPixel, width, height, layout.red,
                            layout.green, layout.blue, layout.alpha));
  const auto draw = [&random](int count) { return static_cast<int>(random() % count); };
  struct Box {
    int x0, y0, x1, y1, r, g, b;
  } boxes[2];
  for (Box& box : boxes) {
    box.x0 = draw(width);
    box.y0 = draw(height);
    box.x1 = box.x0 + 1 + draw(width);
    box.y1 = box.y0 + 1 + draw(height);
    box.r = draw(256);
    box.g = draw(256);
    box.b = draw(256);
  }
  const bool palettised = layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
  if (palettised) {
    for (int i = 0; i < 256; ++i) {
      bitmap.Palette[i] = ZoRGBA(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                                 static_cast<std::uint8_t>(255 - i), 255);
    }
  }
  const int phase = draw(64);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      int v[4] = {40 + (x * 150) / std::max(width, 1), 60 + (y * 130) / std::max(height, 1),
                  120 + static_cast<int>(60.0 * std::sin((x + y + phase) / 9.0)), 200 + x % 5};
      for (const Box& box : boxes) {
        if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
          v[0] = box.r;
          v[1] = box.g;
          v[2] = box.b;
        }
      }
      std::uint8_t c[4];
      for (int i = 0; i < 4; ++i) {
        c[i] = static_cast<std::uint8_t>(std::clamp(v[i] + draw(2 * grain + 1) - grain, 0, 255));
      }
      if (palettised) {
        *bitmap.PixelAddress(x, y) = c[0];
      } else if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
        const float over = draw(16) == 0 ? 1.5f : 1.0f;
        bitmap.PixelHDR(x, y, ZoRGBAHDR(c[0] / 255.0f * over, c[1] / 255.0f, c[2] / 255.0f,
                                        c[3] / 255.0f));
      } else {
        bitmap.Pixel(x, y, ZoRGBA(c[0], c[1], c[2], c[3]));
      }
    }
  }
  return bitmap;
}

// Runs check with the AVX2 sums allowed, then with the SSE2 sums alone.
template <class Check>
void OnBothRoads(Check check) {
  for (const bool avx2 : {true, false}) {
    SCOPED_TRACE(avx2 ? "avx2 allowed" : "sse2");
    smooth_edges::AllowAvx2(avx2);
    check();
    smooth_edges::AllowAvx2(true);
  }
}

void ExpectReference(const ZoBitmap& source, float ratio, float edges, std::int32_t x,
                     std::int32_t y, std::int32_t w, std::int32_t h) {
  SCOPED_TRACE(::testing::Message() << "ratio " << ratio << " edges " << edges << " area " << x
                                    << "," << y << "," << w << "," << h);
  ZoBitmap fast(source);
  ASSERT_TRUE(fast.Smooth(ratio, edges, x, y, w, h));
  EXPECT_TRUE(SamePixels(fast, ReferenceSmooth(source, ratio, edges, x, y, w, h)));
}

TEST(SmoothEdgesTest, PhotoLikePicturesGiveThePerPixelSumsInEveryLayoutAndArea) {
  OnBothRoads([] {
    std::mt19937 random(107);
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(layout.name);
      for (int round = 0; round < 8; ++round) {
        // Widths about the lane counts and past a run of 256 pixels.
        const std::int32_t width = round < 2 ? 250 + static_cast<std::int32_t>(random() % 300)
                                             : 1 + static_cast<std::int32_t>(random() % 40);
        const std::int32_t height = 1 + static_cast<std::int32_t>(random() % 24);
        const ZoBitmap source = PhotoLike(layout, width, height, random);
        const auto draw = [&random](std::int32_t count, std::int32_t first) {
          return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count)) + first;
        };
        const float ratio = 0.25f + static_cast<float>(random() % 12) * 0.25f;
        const float edges = 0.05f + static_cast<float>(random() % 10) * 0.2f;
        ExpectReference(source, ratio, edges, -1, -1, -1, -1);
        ExpectReference(source, ratio, edges, draw(width + 2, -2), draw(height + 2, -2),
                        draw(width + 3, -1), draw(height + 3, -1));
      }
    }
  });
}

// Areas narrower or lower than the kernel reaches, where some taps land beside the area for
// every pixel, and single rows and columns.
TEST(SmoothEdgesTest, AreasSmallerThanTheKernelGiveThePerPixelSums) {
  OnBothRoads([] {
    std::mt19937 random(2107);
    const ZoBitmap source = PhotoLike(kLayouts[0], 37, 23, random);
    for (const float ratio : {1.0f, 2.5f, 7.0f}) {
      for (const std::int32_t w : {1, 2, 3, 5, 8, 9, 13}) {
        for (const std::int32_t h : {1, 2, 4, 11}) {
          ExpectReference(source, ratio, 1.0f, 3, 2, w, h);
        }
      }
    }
  });
}

// The edge factor at its extremes: weights of infinity and NaN, and negative ones above the
// tap's own, come out as the per-pixel loop gives them.
TEST(SmoothEdgesTest, ExtremeEdgeRatiosGiveThePerPixelSums) {
  OnBothRoads([] {
    std::mt19937 random(3107);
    for (const Layout& layout : {kLayouts[0], kLayouts[1], kLayouts[2]}) {
      SCOPED_TRACE(layout.name);
      const ZoBitmap source = PhotoLike(layout, 29, 17, random, 2);
      const float inf = std::numeric_limits<float>::infinity();
      for (const float edges : {1e-30f, 0.004f, 250.0f, 1e30f, inf, -0.5f, -inf,
                                std::numeric_limits<float>::quiet_NaN()}) {
        ExpectReference(source, 1.0f, edges, -1, -1, -1, -1);
        ExpectReference(source, 1.5f, edges, 2, 3, 20, 9);
      }
    }
  });
}

TEST(SmoothEdgesTest, SlicesGiveTheResultOfOneThreadOnPhotoLikePictures) {
  OnBothRoads([] {
    std::mt19937 random(4107);
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(layout.name);
      const ZoBitmap source = PhotoLike(layout, 70, 97, random);
      test::SameWithOneAndSixteenThreads(source, [](ZoBitmap& b) { return b.Smooth(1.0f, 1.0f); });
      test::SameWithOneAndSixteenThreads(
          source, [](ZoBitmap& b) { return b.Smooth(2.0f, 0.5f, 5, 3, 60, 90); });
    }
  });
}

}  // namespace
}  // namespace picta
