// Blur against a plain per-pixel loop over the accessors, written from the definition of the box
// mean, on random pictures, windows and areas in every layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include <picta/image/bitmap.h>
#include "support/random_area.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

std::int64_t Wrap(std::int64_t v, std::int64_t size) { return ((v % size) + size) % size; }

// The mean of every area pixel's neighbourhood, each neighbour read with PixelHDR and added in
// row-major order, the count's reciprocal taken in single precision.
ZoBitmap ReferenceBlur(const ZoBitmap& source, std::int32_t columns, std::int32_t rows, bool wrap,
                       std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h) {
  ZoBitmap result(source);
  EXPECT_TRUE(result.ClipArea(x0, y0, w, h));
  for (std::int32_t y = y0; y < y0 + h; ++y) {
    for (std::int32_t x = x0; x < x0 + w; ++x) {
      ZoRGBAHDR sum(0.0f, 0.0f, 0.0f, 0.0f);
      std::int64_t count = 0;
      for (std::int64_t i = -rows; i <= rows; ++i) {
        std::int64_t sy = y + i;
        if (wrap) sy = Wrap(sy, source.Height);
        if (sy < 0 || sy >= source.Height) continue;
        for (std::int64_t j = -columns; j <= columns; ++j) {
          std::int64_t sx = x + j;
          if (wrap) sx = Wrap(sx, source.Width);
          if (sx < 0 || sx >= source.Width) continue;
          const ZoRGBAHDR c =
              source.PixelHDR(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
          sum.Red += c.Red;
          sum.Green += c.Green;
          sum.Blue += c.Blue;
          sum.Alpha += c.Alpha;
          ++count;
        }
      }
      result.PixelHDR(x, y, sum * (1.0f / static_cast<float>(count)));
    }
  }
  return result;
}

TEST(BlurFastRoadTest, GivesThePerPixelSumsInEveryLayout) {
  // Some rows longer than the runs the kernel sums at a time.
  test::ForRandomPictures(16, 12, 700, 40, 30,
                          [](const ZoBitmap& source, const test::RandomArea& area,
                             std::mt19937& random, int round) {
    const bool wrap = round % 2 == 1;
    // Wrapped windows that fit the bitmap; others may reach past every edge.
    auto columns = static_cast<std::int32_t>(random() % 9);
    auto rows = static_cast<std::int32_t>(random() % 9);
    if (wrap) {
      columns = std::min(columns, (source.Width - 1) / 2);
      rows = std::min(rows, (source.Height - 1) / 2);
    }
    SCOPED_TRACE(::testing::Message() << "window " << columns << "," << rows << " wrap " << wrap);
    const auto [x, y, w, h] = area;
    ZoBitmap fast(source);
    ASSERT_TRUE(fast.Blur(columns, rows, wrap, x, y, w, h));
    EXPECT_TRUE(SamePixels(fast, ReferenceBlur(source, columns, rows, wrap, x, y, w, h)));
  });
}

// A window whose float sum, added pixel by pixel, lies just across a byte boundary from the
// exact sum: the centre's blue is 130 where the exact mean would give 129.
TEST(BlurFastRoadTest, KeepsTheByteOfTheFloatSumWhereTheExactSumDiffers) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 31, 31));
  std::uint32_t state = 2991;
  for (std::int64_t i = 0; i < bitmap.NumPixelBytes(); ++i) {
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    bitmap.Pixels[i] = static_cast<std::uint8_t>(state >> 16);
  }
  const ZoBitmap source(bitmap);
  ASSERT_TRUE(bitmap.Blur(15, 15, false));
  EXPECT_EQ(bitmap.Pixel(15, 15).Blue, 130);
  EXPECT_TRUE(SamePixels(bitmap, ReferenceBlur(source, 15, 15, false, -1, -1, -1, -1)));
}

TEST(BlurFastRoadTest, AWindowPastEveryEdgeIsTheBitmapSizedOne) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 64, 48, 5);
    ZoBitmap huge(source);
    ASSERT_TRUE(huge.Blur(INT32_MAX, INT32_MAX, false));
    ZoBitmap sized(source);
    ASSERT_TRUE(sized.Blur(63, 47, false));
    EXPECT_TRUE(SamePixels(huge, sized));
    ZoBitmap tall(source);
    ASSERT_TRUE(tall.Blur(2, INT32_MAX, false, 10, 5, 20, 30));
    EXPECT_TRUE(SamePixels(tall, ReferenceBlur(source, 2, 47, false, 10, 5, 20, 30)));
  }
}

// The exact mean of a wrapped window of any length: each pixel of a line counts as often as
// the window passes over it.
double WrappedMean(const ZoBitmap& source, std::int32_t x, std::int32_t y, std::int64_t columns,
                   std::int64_t rows, int channel) {
  const auto times = [](std::int64_t centre, std::int64_t reach, std::int64_t size,
                        std::int64_t at) {
    const std::uint64_t length = 2 * static_cast<std::uint64_t>(reach) + 1;
    const std::int64_t start = Wrap(centre - reach, size);
    const auto extra = static_cast<std::int64_t>(length % static_cast<std::uint64_t>(size));
    const bool once = Wrap(at - start, size) < extra;
    return static_cast<double>(length / static_cast<std::uint64_t>(size)) + (once ? 1.0 : 0.0);
  };
  double sum = 0.0;
  double count = 0.0;
  for (std::int32_t sy = 0; sy < source.Height; ++sy) {
    for (std::int32_t sx = 0; sx < source.Width; ++sx) {
      const double n =
          times(y, rows, source.Height, sy) * times(x, columns, source.Width, sx);
      const ZoRGBAHDR c = source.PixelHDR(sx, sy);
      const float values[4] = {c.Blue, c.Green, c.Red, c.Alpha};
      sum += n * values[channel];
      count += n;
    }
  }
  return sum / count;
}

TEST(BlurFastRoadTest, AWrappedWindowGoingRoundCountsEachPixelAsOftenAsItPasses) {
  const ZoBitmap source = PatternBitmap(kLayouts[1], 64, 48, 7);
  struct Case {
    std::int32_t columns, rows;
  };
  for (const Case& c : {Case{INT32_MAX, 1}, Case{1, INT32_MAX}, Case{40, 30}, Case{INT32_MAX, INT32_MAX}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << "," << c.rows);
    ZoBitmap bitmap(source);
    ASSERT_TRUE(bitmap.Blur(c.columns, c.rows, true));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{17, 30}}) {
      const ZoRGBAHDR got = bitmap.PixelHDR(x, y);
      const float values[4] = {got.Blue, got.Green, got.Red, got.Alpha};
      for (int ch = 0; ch < 4; ++ch) {
        const double want = WrappedMean(source, x, y, c.columns, c.rows, ch);
        EXPECT_NEAR(values[ch], want, 1e-6 * std::fabs(want)) << x << "," << y << " " << ch;
      }
    }
  }
}

}  // namespace
}  // namespace picta
