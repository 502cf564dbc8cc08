// Blur with wrapped windows that go round the bitmap: the results of a whole table of partial
// sums in doubles, to the last bit, from memory that does not grow with the bitmap's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/peak_memory.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

// The wrapped mean as a table of partial sums over the whole bitmap gives it: every pixel of
// a line counts `whole` times, and `extra` of them from `start` on once more; the sums of the
// table's boxes are combined in doubles and the mean taken in single precision.
ZoBitmap TableBlur(const ZoBitmap& source, std::int64_t columns, std::int64_t rows,
                   std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h) {
  const std::int64_t width = source.Width, height = source.Height;
  std::vector<double> table(static_cast<std::size_t>(4 * (width + 1) * (height + 1)), 0.0);
  const auto at = [&](std::int64_t y, std::int64_t x) -> double* {
    return &table[static_cast<std::size_t>(4 * (y * (width + 1) + x))];
  };
  for (std::int64_t y = 0; y < height; ++y) {
    double line[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::int64_t x = 0; x < width; ++x) {
      const ZoBitmap::ZoRGBAHDR c = source.PixelHDR(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      const float values[4] = {c.Blue, c.Green, c.Red, c.Alpha};
      for (int ch = 0; ch < 4; ++ch) {
        line[ch] += values[ch];
        at(y + 1, x + 1)[ch] = at(y, x + 1)[ch] + line[ch];
      }
    }
  }
  const auto box = [&](std::int64_t y0b, std::int64_t n, std::int64_t x0b, std::int64_t m, int ch) {
    double sum = 0.0;
    for (std::int64_t yBegin = y0b, yLeft = n; yLeft > 0;) {
      const std::int64_t yEnd = std::min(height, yBegin + yLeft);
      for (std::int64_t xBegin = x0b, xLeft = m; xLeft > 0;) {
        const std::int64_t xEnd = std::min(width, xBegin + xLeft);
        sum += at(yEnd, xEnd)[ch] - at(yBegin, xEnd)[ch] - at(yEnd, xBegin)[ch] +
               at(yBegin, xBegin)[ch];
        xLeft -= xEnd - xBegin;
        xBegin = 0;
      }
      yLeft -= yEnd - yBegin;
      yBegin = 0;
    }
    return sum;
  };
  struct Range {
    std::uint64_t whole;
    std::int64_t start, extra;
  };
  const auto range = [](std::int64_t centre, std::int64_t reach, std::int64_t size) {
    const std::uint64_t length = 2 * static_cast<std::uint64_t>(reach) + 1;
    return Range{length / static_cast<std::uint64_t>(size), ((centre - reach) % size + size) % size,
                 static_cast<std::int64_t>(length % static_cast<std::uint64_t>(size))};
  };
  const float scale = 1.0f / static_cast<float>((2 * static_cast<std::uint64_t>(rows) + 1) *
                                                (2 * static_cast<std::uint64_t>(columns) + 1));
  ZoBitmap result(source);
  for (std::int32_t y = y0; y < y0 + h; ++y) {
    const Range v = range(y, rows, height);
    for (std::int32_t x = x0; x < x0 + w; ++x) {
      const Range u = range(x, columns, width);
      float mean[4];
      for (int ch = 0; ch < 4; ++ch) {
        const double sum =
            static_cast<double>(v.whole) * static_cast<double>(u.whole) * box(0, height, 0, width, ch) +
            static_cast<double>(v.whole) * box(0, height, u.start, u.extra, ch) +
            static_cast<double>(u.whole) * box(v.start, v.extra, 0, width, ch) +
            box(v.start, v.extra, u.start, u.extra, ch);
        mean[ch] = static_cast<float>(sum) * scale;
      }
      result.PixelHDR(x, y, ZoBitmap::ZoRGBAHDR(mean[2], mean[1], mean[0], mean[3]));
    }
  }
  return result;
}

// Floats of every size and sign, whose sums in doubles round: another order of additions
// would show in the last bits.
ZoBitmap WildHdr(std::int32_t width, std::int32_t height) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, width, height, 2, 1, 0, 3));
  std::mt19937 random(11);
  const auto wild = [&random] {
    const float mantissa = static_cast<float>(random() % 16777216) / 16777216.0f + 0.5f;
    const float sign = random() % 2 ? -1.0f : 1.0f;
    return std::ldexp(sign * mantissa, static_cast<int>(random() % 61) - 30);
  };
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      bitmap.PixelHDR(x, y, ZoBitmap::ZoRGBAHDR(wild(), wild(), wild(), wild()));
    }
  }
  return bitmap;
}

// Shapes for which the rows of partial sums cost more than the bitmap itself (short ones, in
// every layout) and less (tall ones); windows just short of, at and past each side, and far
// beyond it.
TEST(BlurWrappedRoadTest, GivesTheResultsOfAWholeTableOfPartialSums) {
  struct Shape {
    std::int32_t width, height;
  };
  for (const Shape shape : {Shape{37, 5}, Shape{16, 160}, Shape{11, 13}}) {
    std::vector<std::pair<const char*, ZoBitmap>> sources;
    for (const test::Layout& layout : test::kLayouts) {
      sources.emplace_back(layout.name, test::PatternBitmap(layout, shape.width, shape.height, 3));
    }
    sources.emplace_back("wild hdr", WildHdr(shape.width, shape.height));
    const auto reaches = [](std::int32_t size) {
      return std::vector<std::int64_t>{0, (size - 1) / 2, (size + 1) / 2, size, 2 * size + 1,
                                       INT32_MAX};
    };
    for (const auto& [name, source] : sources) {
      for (const std::int64_t columns : reaches(shape.width)) {
        for (const std::int64_t rows : reaches(shape.height)) {
          // Windows that fit both ways take the running sums.
          if (2 * columns + 1 <= shape.width && 2 * rows + 1 <= shape.height) continue;
          SCOPED_TRACE(::testing::Message() << shape.width << " x " << shape.height << " " << name
                                            << ", window " << columns << "," << rows);
          const auto c = static_cast<std::int32_t>(columns), r = static_cast<std::int32_t>(rows);
          ZoBitmap whole(source);
          ASSERT_TRUE(whole.Blur(c, r, true));
          EXPECT_TRUE(test::SamePixels(whole, TableBlur(source, columns, rows, 0, 0, shape.width,
                                                  shape.height)));
          const std::int32_t x = shape.width / 3, y = shape.height / 4;
          const std::int32_t w = shape.width / 2, h = shape.height / 2 + 1;
          ZoBitmap area(source);
          ASSERT_TRUE(area.Blur(c, r, true, x, y, w, h));
          EXPECT_TRUE(test::SamePixels(area, TableBlur(source, columns, rows, x, y, w, h)));
        }
      }
    }
  }
}

TEST(BlurWrappedRoadTest, SlicesGiveTheResultOfOneThread) {
  for (const test::Layout& layout : {test::kLayouts[0], test::kLayouts[6]}) {
    SCOPED_TRACE(layout.name);
    for (const auto& [width, height] : {std::pair{40, 300}, std::pair{300, 6}}) {
      test::SameWithOneAndSixteenThreads(test::PatternBitmap(layout, width, height, 9),
                                         [](ZoBitmap& b) { return b.Blur(1000, 2, true); });
    }
  }
  test::SameWithOneAndSixteenThreads(WildHdr(50, 120),
                                     [](ZoBitmap& b) { return b.Blur(30, 500, true, 3, 7, 40, 100); });
}

// Resident memory that a wrapped Blur(1600, 2) going round a 32-bit bitmap adds: once a
// table of 32 bytes per pixel (38 MB for the 4.8 MB of 1200 x 1000); now no more than the copy
// that every Blur reads and scratch no larger than the bitmap.
void ExpectWrappedBlurWithinTheBitmapsSize(std::int32_t width, std::int32_t height) {
  if (!test::kResidentFiguresMeanSomething) GTEST_SKIP() << "resident pages include the shadow";
  ZoBitmap bitmap = test::PatternBitmap(test::kLayouts[0], width, height, 4);
  const auto bytes = static_cast<std::uint64_t>(bitmap.NumPixelBytes());
  // The copy and the worker threads come first, through a window that does not go round.
  ASSERT_TRUE(bitmap.Blur(1, 1, true));
  const std::uint64_t before = test::PeakResidentBytes();
  ASSERT_GT(before, 0u) << "the kernel does not tell the resident peak";
  ASSERT_TRUE(bitmap.Blur(1600, 2, true));
  // The copy may be new pages (a sanitizer keeps freed blocks aside), and a sanitizer's shadow
  // adds an eighth.
  EXPECT_LT(test::PeakResidentBytes() - before, 2 * bytes + bytes / 4);
}

// Each in a process of its own, so that one peak does not hide the other.
TEST(BlurWrappedRoadTest, MemoryStaysWithinTheSizeOfAWideBitmap) {
  ExpectWrappedBlurWithinTheBitmapsSize(1200, 1000);
}

// Rows of partial sums would outweigh a bitmap this short; columns do not.
TEST(BlurWrappedRoadTest, MemoryStaysWithinTheSizeOfAShortBitmap) {
  ExpectWrappedBlurWithinTheBitmapsSize(400000, 3);
}

}  // namespace
}  // namespace picta
