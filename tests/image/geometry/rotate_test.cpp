/*
 * Checks rotation by a free angle into a given window, whose position and size are in the bitmap's
 * coordinates and may reach past its edges. Simple cases pin the threshold, the refusals, the
 * quarter turn and the transparent border. For general angles Gradients builds a source,
 * TurnedDirectly computes the window in double precision, and the results are compared within a
 * tolerance. The last tests compare thread counts and the fast path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/maths/constants.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;

const Layout kRgba32 = kLayouts[0];

TEST(Rotate, AnAngleBelowTheThresholdChangesNothing) {
  const ZoBitmap source = PatternBitmap(kRgba32, 9, 5);
  ZoBitmap bitmap(source);
  // With the angle this small the window is ignored as well: the size stays 9 x 5 and does not
  // become 20 x 20.
  EXPECT_TRUE(bitmap.Rotate(-3, -3, 20, 20, 1e-7f, true));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  // The size of the angle counts, not its sign. DXT succeeds here because nothing has to be
  // turned, and it is refused once the angle is real.
  EXPECT_TRUE(dxt.Rotate(0, 0, 8, 8, -1e-7f, false));
  EXPECT_FALSE(dxt.Rotate(0, 0, 8, 8, 1.0f, false));
}

TEST(Rotate, RefusesNegativeWindowsAndEmptyBitmaps) {
  const ZoBitmap source = PatternBitmap(kRgba32, 9, 5);
  ZoBitmap bitmap(source);
  EXPECT_FALSE(bitmap.Rotate(0, 0, -1, 5, 0.5f, false));
  EXPECT_FALSE(bitmap.Rotate(0, 0, -1, -1, 0.5f, true));
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap empty;
  EXPECT_FALSE(empty.Rotate(0, 0, 4, 4, 0.5f, false));
}

TEST(Rotate, AQuarterTurnUnfilteredIsRotateClockwise) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    // The window keeps the size it is given, so only a square source fits exactly after a quarter
    // turn. Its centre at 16.5 sends column 0 to row 32, as RotateClockwise does.
    const ZoBitmap source = PatternBitmap(layout, 33, 33);
    ZoBitmap turned(source);
    ASSERT_TRUE(turned.Rotate(0, 0, 33, 33, numina::PIO2, false));
    ZoBitmap expected(source);
    ASSERT_TRUE(expected.RotateClockwise());
    EXPECT_TRUE(SamePixels(turned, expected));
  }
}

TEST(Rotate, AWindowLargerThanTheBitmapHasATransparentBorder) {
  const ZoBitmap source = PatternBitmap(kRgba32, 100, 100);
  ZoBitmap bitmap(source);
  ASSERT_TRUE(bitmap.Rotate(-10, -10, 120, 120, 0.001f, false));
  ASSERT_EQ(bitmap.Width, 120);
  ASSERT_EQ(bitmap.Height, 120);
  for (std::int32_t y = 0; y < 120; ++y) {
    for (std::int32_t x = 0; x < 120; ++x) {
      // The window starts at -10, so the bitmap fills columns and rows 10 to 109. At 0.001 radians
      // a point 60 pixels from the centre moves by only 0.06, too little to carry a sample across
      // the edge.
      if (x < 10 || x >= 110 || y < 10 || y >= 110) {
        ASSERT_EQ(bitmap.Pixel(x, y), ZoRGBA()) << x << ", " << y;
      }
    }
  }
  // Window pixel 60 is bitmap pixel 50, close to the centre, where the small turn moves nothing
  // noticeably.
  EXPECT_EQ(bitmap.Pixel(60, 60), source.Pixel(50, 50));
}

TEST(Rotate, FilteredAveragesTheSamplesInsideAndIsTransparentOutside) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 40, 40));
  ASSERT_TRUE(bitmap.Fill(ZoRGBA(200, 100, 50, 255), 40, 40));
  // The window reaches 20 pixels past the bitmap on every side.
  ASSERT_TRUE(bitmap.Rotate(-20, -20, 80, 80, 0.3f, true));
  // The window's middle is the bitmap's centre, so all samples fall inside. Averaging equal
  // colours must return exactly that colour, with no channel one step lower.
  EXPECT_EQ(bitmap.Pixel(40, 40), ZoRGBA(200, 100, 50, 255));
  EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA());
  // This point lies about 39.5 pixels from the centre, while the turned bitmap reaches only about
  // 21 in that direction.
  EXPECT_EQ(bitmap.Pixel(79, 40), ZoRGBA());

  // A pixel on the edge averages only the samples that fall inside: half a pixel of red
  // beside nothing still reads as full red.
  ZoBitmap edge;
  ASSERT_TRUE(edge.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 1, 1));
  ASSERT_TRUE(edge.Fill(ZoRGBA(255, 0, 0, 255), 1, 1));
  ASSERT_TRUE(edge.Rotate(0, 0, 1, 1, 0.01f, true));
  EXPECT_EQ(edge.Pixel(0, 0), ZoRGBA(255, 0, 0, 255));
}

// Channels that differ along x, along y and across both, so that a swapped axis, a wrong sign
// or a misplaced sample shows. Whole numbers (HDR) or bytes keep every sum exact.
ZoBitmap Gradients(const Layout& layout, std::int32_t width, std::int32_t height) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(layout.format, layout.bitsPerPixel, width, height));
  const bool hdr = layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const int r = (x * 7 + y * 3) % 11, g = y, b = x, a = 1 + (x + y) % 5;
      if (hdr) {
        bitmap.PixelHDR(x, y, ZoBitmap::ZoRGBAHDR(r, g, b, a));
      } else {
        // The factors keep a 48 x 40 bitmap within a byte: 10 * 23 = 230, 39 * 5 = 195, 47 * 5 =
        // 235 and 255 - 5 * 40 = 55. A width above 52 would push blue past 255.
        bitmap.Pixel(x, y, ZoRGBA(r * 23, g * 5, b * 5, 255 - a * 40));
      }
    }
  }
  return bitmap;
}

// One result pixel as computed directly. The colour may be compared only while sure is true; one
// sample too near a pixel edge clears it for the whole pixel.
struct Expected {
  ZoBitmap::ZoRGBAHDR colour;
  bool sure = true;
};

// The turned window worked out directly from the rotation's definition, in double precision:
// each result pixel stands for the point (column + 0.499, row + 0.499) of the window, turned
// about the bitmap's centre, and filtered takes the mean of the twelve pattern points (scaled
// by 0.499) that fall inside. A point within `margin` of a pixel edge could fall either way in
// single precision; its pixel is left unsure.
std::vector<Expected> TurnedDirectly(const ZoBitmap& source, std::int32_t areaX, std::int32_t areaY,
                                     std::int32_t width, std::int32_t height, float angle,
                                     bool filtered, double margin) {
  static constexpr double kPattern[12][2] = {
      {-0.326212, -0.405810}, {-0.840144, -0.073580}, {-0.695914, 0.457137},
      {-0.203345, 0.620716},  {0.962340, -0.194983},  {0.473434, -0.480026},
      {0.519456, 0.767022},   {0.185461, -0.893124},  {0.507431, 0.064425},
      {0.896420, 0.412458},   {-0.321940, -0.932615}, {-0.791559, -0.597710}};
  const double c = std::cos(static_cast<double>(angle));
  const double s = std::sin(static_cast<double>(angle));
  const double cx = source.Width * 0.5;
  const double cy = source.Height * 0.5;
  // With a margin of 0.0001, a coordinate of 7.00005 is unsure: single precision might land on
  // 6.99999 and pick the neighbouring pixel.
  const auto unsure = [margin](double v) { return std::fabs(v - std::round(v)) < margin; };
  std::vector<Expected> result;
  for (std::int32_t j = 0; j < height; ++j) {
    for (std::int32_t i = 0; i < width; ++i) {
      const double dx = areaX + i + 0.499 - cx;
      const double dy = areaY + j + 0.499 - cy;
      // Turns backwards, from the result to the source. With y pointing down, a quarter turn has c
      // = 0 and s = 1, so the source x follows dy and the source y follows -dx, which is clockwise
      // for a positive angle.
      const double sx = dx * c + dy * s + cx;
      const double sy = -dx * s + dy * c + cy;
      Expected e;
      ZoBitmap::ZoRGBAHDR sum;
      int n = 0;
      for (int k = 0; k < (filtered ? 12 : 1); ++k) {
        const double x = filtered ? sx + 0.499 * kPattern[k][0] : sx;
        const double y = filtered ? sy + 0.499 * kPattern[k][1] : sy;
        if (unsure(x) || unsure(y)) e.sure = false;
        // Floor and not a cast, because a cast would turn -0.3 into 0 and count a point left of
        // the bitmap as inside.
        const double fx = std::floor(x), fy = std::floor(y);
        // Samples outside are skipped before n is raised, so they do not darken the mean of those
        // inside.
        if (fx < 0 || fy < 0 || fx >= source.Width || fy >= source.Height) continue;
        const auto p = source.PixelHDR(static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy));
        sum.Blue += p.Blue;
        sum.Green += p.Green;
        sum.Red += p.Red;
        sum.Alpha += p.Alpha;
        ++n;
      }
      // With no sample inside the factor is 0, which leaves the pixel transparent black and avoids
      // a division by zero.
      const float r = n == 0 ? 0.0f : 1.0f / static_cast<float>(n);
      e.colour = ZoBitmap::ZoRGBAHDR(sum.Red * r, sum.Green * r, sum.Blue * r, sum.Alpha * r);
      // Results are stored row by row, and the comparison relies on this when it indexes with j *
      // kWidth + i.
      result.push_back(e);
    }
  }
  return result;
}

TEST(Rotate, MatchesTheTurnWorkedOutDirectly) {
  const struct {
    Layout layout;
    float tolerance;
  } layouts[] = {{{"hdr128", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128}, 1e-5f},
                 {kRgba32, 1.01f / 255}};
  // The window runs from -6 to 54 across and from -5 to 47 down, over a 48 x 40 bitmap. It is off
  // centre vertically, so turning about the window's centre instead of the bitmap's would show.
  constexpr std::int32_t kX = -6, kY = -5, kWidth = 60, kHeight = 52;
  for (const auto& [layout, tolerance] : layouts) {
    const ZoBitmap source = Gradients(layout, 48, 40);
    // The two angles give cosines and sines of both signs, so a sign error in either term cannot
    // cancel out.
    for (const float angle : {0.7f, -2.1f}) {
      for (const bool filtered : {false, true}) {
        SCOPED_TRACE(testing::Message() << layout.name << " angle " << angle
                                        << (filtered ? " filtered" : ""));
        ZoBitmap turned(source);
        ASSERT_TRUE(turned.Rotate(kX, kY, kWidth, kHeight, angle, filtered));
        ASSERT_EQ(turned.Width, kWidth);
        ASSERT_EQ(turned.Height, kHeight);
        const auto expected =
            TurnedDirectly(source, kX, kY, kWidth, kHeight, angle, filtered, 1e-4);
        std::size_t sure = 0;
        for (std::int32_t j = 0; j < kHeight; ++j) {
          for (std::int32_t i = 0; i < kWidth; ++i) {
            const Expected& e = expected[static_cast<std::size_t>(j * kWidth + i)];
            if (!e.sure) continue;
            ++sure;
            const auto got = turned.PixelHDR(i, j);
            const bool close = std::fabs(got.Red - e.colour.Red) <= tolerance &&
                               std::fabs(got.Green - e.colour.Green) <= tolerance &&
                               std::fabs(got.Blue - e.colour.Blue) <= tolerance &&
                               std::fabs(got.Alpha - e.colour.Alpha) <= tolerance;
            ASSERT_TRUE(close) << "pixel " << i << ", " << j << ": " << got.Red << " "
                               << got.Green << " " << got.Blue << " " << got.Alpha
                               << " against " << e.colour.Red << " " << e.colour.Green << " "
                               << e.colour.Blue << " " << e.colour.Alpha;
          }
        }
        // Guards against a test that passes by skipping: of the 3120 pixels in the window, more
        // than 2808 must have been compared.
        EXPECT_GT(sure, expected.size() * 9 / 10) << "too few pixels settled to compare";
      }
    }
  }
}

TEST(Rotate, EveryLayoutGivesTheSameBytesWithOneAndSixteenThreads) {
  for (const Layout& layout : kLayouts) {
    const ZoBitmap source = PatternBitmap(layout, 47, 39);
    for (const bool filtered : {false, true}) {
      SCOPED_TRACE(testing::Message() << layout.name << (filtered ? " filtered" : ""));
      const ZoBitmap turned = test::SameWithOneAndSixteenThreads(
          source, [&](ZoBitmap& b) { return b.Rotate(-7, 5, 61, 53, 0.7f, filtered); });
      EXPECT_EQ(turned.Width, 61);
      EXPECT_EQ(turned.Height, 53);
      if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) {
        // The palette must stay byte for byte the same even when filtering mixes colours, so no
        // entries may be added or changed for the averages.
        EXPECT_EQ(std::memcmp(turned.Palette, source.Palette, 1024), 0);
      }
    }
  }
}

TEST(Rotate, StandardLayoutGivesWhatTheGeneralPathGives) {
  for (const bool filtered : {false, true}) {
    EXPECT_TRUE(test::FastPathMatchesAccessors(47, 39, [&](ZoBitmap& b) {
      return b.Rotate(-3, -4, 55, 50, -2.1f, filtered);
    })) << filtered;
  }
}

}  // namespace
}  // namespace picta
