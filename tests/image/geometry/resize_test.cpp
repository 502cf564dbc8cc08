/*
 * Checks resizing on small pictures with results worked out by hand, against a slow area-weighted
 * sum, and against the library's own general path and single-threaded run. Row builds
 * one-pixel-high HDR strips whose means can be followed on paper, while AreaResampled recomputes
 * filtered resampling from its 16.16 fixed-point definition. The tests go from unchanged, emptied
 * and refused sizes through whole-block means, fractional coverage and nearest sampling to very
 * long sources, thread counts and the resizing copy constructor. Most resize a copy, so that the
 * untouched source stays at hand for the comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <picta/image/bitmap.h>
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// Picked by position, so a change in the order of kLayouts changes what the tests below run on.
const Layout kRgba32 = kLayouts[0];
const Layout kAbgr32 = kLayouts[4];
const Layout kPalettised = kLayouts[6];

// A strip as wide as the list, each value in all four channels, so a test may read whichever
// channel it likes. EXPECT_TRUE rather than ASSERT_TRUE, since the latter returns without a value
// and does not compile in a function that returns a bitmap.
ZoBitmap Row(const std::vector<float>& values) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128,
                            static_cast<std::int32_t>(values.size()), 1, 2, 1, 0, 3));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float v = values[i];
    bitmap.PixelHDR(static_cast<std::int32_t>(i), 0, ZoRGBAHDR(v, v, v, v));
  }
  return bitmap;
}

TEST(Resize, SameSizeChangesNothingAndZeroEmptiesKeepingTheFormat) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 4);
  ZoBitmap bitmap(source);
  EXPECT_TRUE(bitmap.Resize(6, 4, true));
  EXPECT_TRUE(SamePixels(bitmap, source));
  // One zero side is enough to empty the bitmap: the height asked for is 10, yet both sides must
  // read 0 afterwards.
  EXPECT_TRUE(bitmap.Resize(0, 10, true));
  EXPECT_FALSE(bitmap.IsValid());
  EXPECT_EQ(bitmap.Width, 0);
  EXPECT_EQ(bitmap.Height, 0);
  EXPECT_EQ(bitmap.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_RGBA);
}

TEST(Resize, RefusesNegativeSizesDxtAndEmptySources) {
  const ZoBitmap source = PatternBitmap(kRgba32, 6, 4);
  ZoBitmap bitmap(source);
  EXPECT_FALSE(bitmap.Resize(-1, 4, true));
  EXPECT_FALSE(bitmap.Resize(-2, -2, false));
  EXPECT_FALSE(bitmap.ResizeFrom(3, 3, false, ZoBitmap()));
  // The three refused calls above must have left size and pixels as they were.
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  EXPECT_FALSE(dxt.Resize(4, 4, true));
  EXPECT_EQ(dxt.Width, 8);
}

TEST(Resize, ExactShrinkTruncatesTheMeanOfEachBlock) {
  for (const Layout& layout : {kRgba32, kAbgr32}) {
    SCOPED_TRACE(layout.name);
    ZoBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(layout.format, layout.bitsPerPixel, 4, 4, layout.red, layout.green,
                              layout.blue, layout.alpha));
    // The mean is 10.5 and has to come out as 10; rounding to nearest would give 11 and fail.
    const std::uint8_t values[4] = {10, 10, 11, 11};
    for (std::int32_t i = 0; i < 4; ++i) {
      const std::uint8_t v = values[i];
      // i % 2 and i / 2 walk the four corners of a 2 x 2 block. The other three blocks are of one
      // colour each, so a sum that took in a neighbouring block's pixel would show there.
      bitmap.Pixel(i % 2, i / 2, ZoRGBA(v, v, 255, static_cast<std::uint8_t>(i * 80)));
      bitmap.Pixel(2 + i % 2, i / 2, ZoRGBA(255, 254, 0, 1));
      bitmap.Pixel(i % 2, 2 + i / 2, ZoRGBA(0, 1, 2, 3));
      bitmap.Pixel(2 + i % 2, 2 + i / 2, ZoRGBA(255, 255, 255, 255));
    }
    ASSERT_TRUE(bitmap.Resize(2, 2, true));
    ASSERT_EQ(bitmap.Width, 2);
    // Alpha 0, 80, 160, 240: mean 120.
    EXPECT_EQ(bitmap.Pixel(0, 0), ZoRGBA(10, 10, 255, 120));
    EXPECT_EQ(bitmap.Pixel(1, 0), ZoRGBA(255, 254, 0, 1));
    EXPECT_EQ(bitmap.Pixel(0, 1), ZoRGBA(0, 1, 2, 3));
    EXPECT_EQ(bitmap.Pixel(1, 1), ZoRGBA(255, 255, 255, 255));
  }
}

TEST(Resize, HalvingChainOfACheckerboardReachesOneByOne) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 64, 32));
  for (std::int32_t y = 0; y < 32; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const std::uint8_t v = (x + y) % 2 == 0 ? 0 : 255;
      bitmap.Pixel(x, y, ZoRGBA(v, v, v, v));
    }
  }
  // 0 and 255 average to 127 (truncated), which then stays.
  while (bitmap.Width > 1 || bitmap.Height > 1) {
    // From 64 x 32 five halvings lead to 2 x 1, where the height can't halve further; max holds it
    // at 1 and the sixth step averages a 2 x 1 block. ASSERT_TRUE matters here: if a resize failed
    // and the size stayed, the loop would never end.
    ASSERT_TRUE(bitmap.Resize(std::max(bitmap.Width / 2, 1), std::max(bitmap.Height / 2, 1), true));
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
      for (std::int32_t x = 0; x < bitmap.Width; ++x) {
        ASSERT_EQ(bitmap.Pixel(x, y), ZoRGBA(127, 127, 127, 127)) << bitmap.Width;
      }
    }
  }
  EXPECT_EQ(bitmap.Height, 1);
}

// Blocks of three: 1 + 2 + 4 = 7 and 8 + 16 - 1 = 23, each over 3. Values above 1 and below 0 must
// go into the mean unclamped.
TEST(Resize, ExactShrinkOfHdrAveragesFloats) {
  ZoBitmap bitmap = Row({1.0f, 2.0f, 4.0f, 8.0f, 16.0f, -1.0f});
  ASSERT_TRUE(bitmap.Resize(2, 1, true));
  EXPECT_FLOAT_EQ(bitmap.PixelHDR(0, 0).Red, 7.0f / 3.0f);
  EXPECT_FLOAT_EQ(bitmap.PixelHDR(1, 0).Green, 23.0f / 3.0f);
}

TEST(Resize, AreaWeightsCoverPartColumns) {
  // Five to two: each target pixel covers two and a half source columns.
  ZoBitmap bitmap = Row({1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  ASSERT_TRUE(bitmap.Resize(2, 1, true));
  // The middle column, 3, is split evenly and gives 1.5 to each side; 0.4 is 1 / 2.5, the share of
  // one whole column. The first pixel is thus 4.5 x 0.4 = 1.8.
  EXPECT_FLOAT_EQ(bitmap.PixelHDR(0, 0).Red, (1.0f + 2.0f + 1.5f) * 0.4f);
  EXPECT_FLOAT_EQ(bitmap.PixelHDR(1, 0).Alpha, (1.5f + 4.0f + 5.0f) * 0.4f);

  // 100 to 300 columns steps by 21845 (truncated), so target column 3 starts one
  // fixed-point unit inside source column 0.
  std::vector<float> values(100, 0.0f);
  values[0] = 1.0f;
  ZoBitmap wide = Row(values);
  ASSERT_TRUE(wide.Resize(300, 1, true));
  const float norm = 1.0f / (100.0f / 300.0f);
  // Column 2 covers units 43690 to 65535, all within source column 0, which ends at 65536. Column
  // 3 starts at 65535 and so keeps a single unit of it, and column 4 starts at 87380, past it. The
  // comparisons are exact, as a step rounded differently would move these weights only slightly.
  EXPECT_EQ(wide.PixelHDR(2, 0).Red, (21845.0f / 65536.0f) * norm);
  EXPECT_EQ(wide.PixelHDR(3, 0).Red, (1.0f / 65536.0f) * norm);
  EXPECT_EQ(wide.PixelHDR(4, 0).Red, 0.0f);
}

// Filtered resampling of HDR pixels, worked out here from the definition: target pixel (j, i)
// covers [j stepX, (j + 1) stepX) x [i stepY, (i + 1) stepY) in 16.16 fixed point, each source
// pixel it overlaps adds colour x column weight x (row weight x norm), row by row, and norm is
// (1 / (sW / width)) / (sH / height) in single precision.
ZoBitmap AreaResampled(const ZoBitmap& source, std::int32_t width, std::int32_t height) {
  // Widened to 64 bits before the multiplication, since a side of 32768 or more times 65536
  // exceeds 32 bits. The division truncates, so the last target pixel ends at or just before the
  // source's edge and no column or row beyond it is read: for 37 to 13 the step is 186525, and 13
  // steps stop 7 units short of 37 x 65536.
  const std::int64_t stepX = std::int64_t{source.Width} * 65536 / width;
  const std::int64_t stepY = std::int64_t{source.Height} * 65536 / height;
  const float sx = static_cast<float>(source.Width) / static_cast<float>(width);
  const float sy = static_cast<float>(source.Height) / static_cast<float>(height);
  const float norm = (1.0f / sx) / sy;
  const ZoBitmap::ZoPixelFormatDescriptor& d = source.PixelFormatDescriptor;
  ZoBitmap result;
  EXPECT_TRUE(result.Create(d.Format, d.BitsPerPixel, width, height, d.RedMask, d.GreenMask,
                            d.BlueMask, d.AlphaMask));
  // The source pixels and weights of [start, end).
  const auto spans = [](std::int64_t start, std::int64_t end) {
    std::vector<std::pair<std::int32_t, float>> out;
    for (std::int64_t at = start; at < end;) {
      // Ends the piece at the next source pixel boundary or at end, whichever comes first. With 37
      // to 13, the first target pixel [0, 186525) gives columns 0 and 1 weight 1 and column 2
      // weight 55453 / 65536, about 0.85.
      const std::int64_t next = std::min(end, ((at >> 16) + 1) << 16);
      out.emplace_back(static_cast<std::int32_t>(at >> 16),
                       static_cast<float>(next - at) / 65536.0f);
      at = next;
    }
    return out;
  };
  for (std::int32_t i = 0; i < height; ++i) {
    for (std::int32_t j = 0; j < width; ++j) {
      ZoRGBAHDR sum(0.0f, 0.0f, 0.0f, 0.0f);
      for (const auto& [row, rowWeight] : spans(i * stepY, (i + 1) * stepY)) {
        for (const auto& [column, columnWeight] : spans(j * stepX, (j + 1) * stepX)) {
          const ZoRGBAHDR c = source.PixelHDR(column, row);
          // Row weight and norm are multiplied first, and the colour by the column weight before
          // that product. Float products round at each step, so another grouping can change the
          // last bits of the sum.
          const float w = rowWeight * norm;
          sum.Blue += c.Blue * columnWeight * w;
          sum.Green += c.Green * columnWeight * w;
          sum.Red += c.Red * columnWeight * w;
          sum.Alpha += c.Alpha * columnWeight * w;
        }
      }
      result.PixelHDR(j, i, sum);
    }
  }
  return result;
}

TEST(Resize, FilteredHdrResamplingIsTheAreaWeightedSum) {
  struct Size {
    std::int32_t width, height;
  };
  // Shrinking, growing and both, by factors that do not divide; for some of them
  // 1 / (sx x sy) rounds to another float than the norm.
  const Size sizes[] = {{13, 7}, {3, 30}, {50, 11}, {16, 6}, {100, 71}};
  // Guards the test itself: if both ways of computing the norm gave equal floats for every size,
  // the comparison below could not tell which one Resize uses.
  bool normsDiffer = false;
  for (const Size& size : sizes) {
    const float sx = 37.0f / static_cast<float>(size.width);
    const float sy = 41.0f / static_cast<float>(size.height);
    normsDiffer = normsDiffer || (1.0f / sx) / sy != 1.0f / (sx * sy);
  }
  ASSERT_TRUE(normsDiffer) << "no size tells the two norms apart";
  for (const Layout& layout : {kLayouts[1], kLayouts[5]}) {
    const ZoBitmap source = PatternBitmap(layout, 37, 41, 8);
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << layout.name << " to " << size.width << " x "
                                      << size.height);
      ZoBitmap bitmap(source);
      ASSERT_TRUE(bitmap.Resize(size.width, size.height, true));
      EXPECT_TRUE(SamePixels(bitmap, AreaResampled(source, size.width, size.height)));
    }
  }
}

// Four columns to three step by 4/3, so the positions 0, 1.33 and 2.67 truncate to columns 0, 1
// and 2. Rounding to nearest would take column 3 for the last.
TEST(Resize, NearestTakesTheColumnOfEachStep) {
  const ZoBitmap source = PatternBitmap(kRgba32, 4, 1);
  ZoBitmap bitmap(source);
  ASSERT_TRUE(bitmap.Resize(3, 1, false));
  for (std::int32_t x = 0; x < 3; ++x) EXPECT_EQ(bitmap.Pixel(x, 0), source.Pixel(x, 0));
}

// 40000 x 65536 is 2621440000, above the 2147483647 a signed 32-bit integer holds. With the full
// step, target columns 1 and 2 start at 13333.33 and 26666.67, hence the two columns expected.
TEST(Resize, StepsOfWideSourcesDoNotOverflow) {
  const ZoBitmap source = PatternBitmap(kRgba32, 40000, 1);
  ZoBitmap nearest(source);
  ASSERT_TRUE(nearest.Resize(3, 1, false));
  EXPECT_EQ(nearest.Pixel(1, 0), source.Pixel(13333, 0));
  EXPECT_EQ(nearest.Pixel(2, 0), source.Pixel(26666, 0));

  // The same length turned upright and filtered: each target row averages over 13333 source rows
  // of one colour, and the weights must still add up to that colour exactly.
  ZoBitmap flat;
  ASSERT_TRUE(flat.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 1, 40000));
  ASSERT_TRUE(flat.Fill(ZoRGBA(200, 100, 50, 255), 1, 40000));
  ASSERT_TRUE(flat.Resize(1, 3, true));
  for (std::int32_t y = 0; y < 3; ++y) EXPECT_EQ(flat.Pixel(0, y), ZoRGBA(200, 100, 50, 255));
}

TEST(Resize, EveryPathGivesTheSameBytesWithOneAndSixteenThreads) {
  struct Size {
    std::int32_t width, height;
    bool filtered;
  };
  const Size sizes[] = {
      {50, 30, true}, {13, 7, true}, {111, 93, true}, {40, 29, false}, {70, 90, false}};
  for (const Layout& layout : kLayouts) {
    const ZoBitmap source = PatternBitmap(layout, 37, 41);
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << layout.name << " " << size.width << " x " << size.height
                                      << (size.filtered ? " filtered" : ""));
      const ZoBitmap resized = test::SameWithOneAndSixteenThreads(
          source, [&](ZoBitmap& b) { return b.Resize(size.width, size.height, size.filtered); });
      EXPECT_EQ(resized.Width, size.width);
      if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) {
        // 1024 bytes are 256 entries of four bytes; resizing must carry the palette over
        // unchanged.
        EXPECT_EQ(std::memcmp(resized.Palette, source.Palette, 1024), 0);
      }
    }
  }
}

TEST(Resize, StandardLayoutGivesWhatTheGeneralPathGives) {
  // Against 37 x 41, these are an exact doubling, a shrink by uneven factors, an unfiltered mix of
  // growing and shrinking, and whole blocks 37 wide and 1 high.
  for (const auto& size :
       {std::tuple{74, 82, true}, {12, 13, true}, {37 * 2 + 1, 20, false}, {1, 41, true}}) {
    // Plain variables: clang 14 cannot capture structured bindings.
    const int width = std::get<0>(size), height = std::get<1>(size);
    const bool filtered = std::get<2>(size);
    EXPECT_TRUE(test::FastPathMatchesAccessors(
        37, 41, [&](ZoBitmap& b) { return b.Resize(width, height, filtered); }))
        << width << " x " << height;
  }
}

TEST(Resize, ResizedCopyConstructor) {
  ZoBitmap source = PatternBitmap(kRgba32, 8, 6);
  // Set to false, against what the masks say, so that a constructor copying the flag would be told
  // from one deriving it.
  source.UsesAlpha = false;
  source.ExposureRange = 3.0f;
  const ZoBitmap same(source, 8, 6, true);
  EXPECT_TRUE(SamePixels(same, source));
  EXPECT_TRUE(same.UsesAlpha);  // follows the masks
  EXPECT_EQ(same.ExposureRange, 3.0f);

  ZoBitmap expected(source);
  ASSERT_TRUE(expected.Resize(3, 5, true));
  const ZoBitmap resized(source, 3, 5, true);
  EXPECT_TRUE(SamePixels(resized, expected));

  const ZoBitmap palettised = PatternBitmap(kPalettised, 8, 6);
  const ZoBitmap smaller(palettised, 4, 3, false);
  EXPECT_EQ(std::memcmp(smaller.Palette, palettised.Palette, 1024), 0);
  // Halving without filtering takes source pixel (2, 2) for target (1, 1). The raw index bytes are
  // compared, so two palette entries of equal colour could not hide a wrong index.
  EXPECT_EQ(*smaller.PixelAddress(1, 1), *palettised.PixelAddress(2, 2));

  for (const auto& [width, height] : {std::pair{-1, 3}, {3, -1}, {-1, -1}}) {
    EXPECT_FALSE(ZoBitmap(source, width, height, true).IsValid());
  }
  ZoBitmap dxt;
  ASSERT_TRUE(dxt.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  // DXT blocks are refused at a new size, which leaves an invalid bitmap, while the unchanged size
  // below must still give a valid copy.
  EXPECT_FALSE(ZoBitmap(dxt, 4, 4, true).IsValid());
  EXPECT_TRUE(ZoBitmap(dxt, 8, 8, true).IsValid());
}

}  // namespace
}  // namespace picta
