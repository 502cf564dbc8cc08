/*
 * Checks the operations that cut, copy, fill or resize the canvas of a bitmap without resampling
 * it. Most tests build a patterned source, run one operation on a copy and compare the result with
 * the source pixel by pixel or byte by byte; refused calls must return false and leave the bitmap
 * unchanged. Block-compressed bitmaps from Dxt1 follow their own rules: some calls refuse them,
 * some return true and change nothing, and the area copy works in whole blocks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <picta/image/bitmap.h>
#include "support/recording_debugger.h"
#include "support/test_bitmaps.h"

namespace picta {
namespace {

using test::kLayouts;
using test::Layout;
using test::PatternBitmap;
using test::SamePixels;
using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

// Layouts are picked by position, so the order of kLayouts matters. Entry 6 must be the palettised
// one, because tests write its Palette and treat its Pixels as indices.
const Layout kRgba32 = kLayouts[0];
const Layout kPalettised = kLayouts[6];

ZoBitmap Dxt1(std::int32_t width, std::int32_t height) {
  ZoBitmap bitmap;
  EXPECT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, width, height));
  for (std::int64_t i = 0; i < bitmap.NumPixelBytes(); ++i) {
    // The factor 7 is odd, so the bytes repeat only after 256 of them. The 64 bytes of a 16 x 8
    // bitmap all differ, and a block copied from the wrong place shows.
    bitmap.Pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
  return bitmap;
}

TEST(Geometry, CropOfTheWholeBitmapChangesNothingInAnyFormat) {
  ZoBitmap empty;
  // An empty bitmap is 0 x 0, so this area is the whole of it and the call succeeds without making
  // the bitmap valid.
  EXPECT_TRUE(empty.Crop(0, 0, 0, 0));
  EXPECT_FALSE(empty.IsValid());
  ZoBitmap dxt = Dxt1(8, 8);
  const ZoBitmap dxtBefore(dxt);
  // A crop to the full size succeeds even for DXT, which refuses any smaller area in
  // CropRefusesBadAreasAndDxt.
  EXPECT_TRUE(dxt.Crop(0, 0, 8, 8));
  EXPECT_TRUE(SamePixels(dxt, dxtBefore));
}

TEST(Geometry, CropKeepsTheAreaClippedToTheBitmap) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const ZoBitmap source = PatternBitmap(layout, 64, 48);
    const ZoBitmap cropped = test::SameWithOneAndSixteenThreads(
        source, [](ZoBitmap& b) { return b.Crop(10, 10, 1000, 1000); });
    // The area asks for 1000 x 1000 but ends at the bitmap's edge: 64 - 10 = 54 columns and 48 -
    // 10 = 38 rows.
    ASSERT_EQ(cropped.Width, 54);
    ASSERT_EQ(cropped.Height, 38);
    for (std::int32_t y = 0; y < 38; ++y) {
      // Rows are compared one at a time through PixelAddress, as the two bitmaps have different
      // row lengths. Target row y comes from source row 10 + y, starting at column 10.
      ASSERT_EQ(std::memcmp(cropped.PixelAddress(0, y), source.PixelAddress(10, 10 + y),
                            54 * source.PixelFormatDescriptor.BitsPerPixel / 8),
                0);
    }
    if (layout.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) {
      EXPECT_EQ(std::memcmp(cropped.Palette, source.Palette, 1024), 0);
    }
    EXPECT_EQ(cropped.PixelFormatDescriptor.RedMask, source.PixelFormatDescriptor.RedMask);
  }
}

TEST(Geometry, CropRefusesBadAreasAndDxt) {
  struct Case {
    std::int32_t x, y, width, height;
  };
  // Positions 64 and 48 are one past the last column and row. The pair -2, -2 matters because its
  // product is positive, so a check of the pixel count alone would accept it.
  const Case cases[] = {{-1, 0, 5, 5}, {64, 0, 5, 5}, {0, -1, 5, 5}, {0, 48, 5, 5},
                        {0, 0, -1, 5}, {0, 0, 5, -1}, {0, 0, -2, -2}};
  const ZoBitmap source = PatternBitmap(kRgba32, 64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
    ZoBitmap bitmap(source);
    EXPECT_FALSE(bitmap.Crop(c.x, c.y, c.width, c.height));
    EXPECT_TRUE(SamePixels(bitmap, source));
  }
  ZoBitmap dxt = Dxt1(8, 8);
  EXPECT_FALSE(dxt.Crop(0, 0, 4, 4));
  EXPECT_EQ(dxt.Width, 8);
}

TEST(Geometry, CopyIntoASmallerDestinationCopiesWhatFits) {
  const ZoBitmap source = PatternBitmap(kRgba32, 20, 20);
  ZoBitmap destination = PatternBitmap(kRgba32, 10, 8, 2);
  const ZoBitmap before(destination);
  // A width and height of -1 take the rest of the source, here 18 x 17 pixels from (2, 3). Only 4
  // x 3 of them fit between (6, 5) and the destination's edge.
  ASSERT_TRUE(source.Copy(destination, 6, 5, 2, 3, -1, -1));
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) {
      const bool copied = x >= 6 && y >= 5;
      // Destination (6, 5) shows source (2, 3), and (9, 7) shows (5, 5). Everything left of column
      // 6 or above row 5 must stay as it was.
      EXPECT_EQ(destination.Pixel(x, y),
                copied ? source.Pixel(x - 6 + 2, y - 5 + 3) : before.Pixel(x, y));
    }
  }
}

TEST(Geometry, CopyRefusals) {
  const ZoBitmap source = PatternBitmap(kRgba32, 20, 20);
  ZoBitmap destination = PatternBitmap(kRgba32, 10, 8, 2);
  const ZoBitmap before(destination);
  // The starts 10 and 8 lie one past the destination's last column and row, and 20 in the fourth
  // call is one past the source's last column. Unlike an overlong size, a start outside is refused
  // and not clipped.
  EXPECT_FALSE(source.Copy(destination, 10, 0));
  EXPECT_FALSE(source.Copy(destination, 0, 8));
  EXPECT_FALSE(source.Copy(destination, -1, 0));
  EXPECT_FALSE(source.Copy(destination, 0, 0, 20, 0, 5, 5));
  EXPECT_TRUE(SamePixels(destination, before));
  // Slices of a copy into itself would read rows that others write.
  EXPECT_FALSE(destination.Copy(destination, 1, 1));
  EXPECT_TRUE(SamePixels(destination, before));
  EXPECT_FALSE(Dxt1(8, 8).Copy(destination, 0, 0));
}

TEST(Geometry, CopyIntoDxtIsTrueAndWritesNothing) {
  ZoBitmap dxt = Dxt1(8, 8);
  const ZoBitmap before(dxt);
  // A DXT destination reports success without being written, whereas a DXT source is refused in
  // CopyRefusals.
  EXPECT_TRUE(PatternBitmap(kRgba32, 8, 8).Copy(dxt, 0, 0));
  EXPECT_TRUE(SamePixels(dxt, before));
}

TEST(Geometry, CopyConvertsBetweenLayoutsWithEveryThreadCount) {
  for (const Layout& from : kLayouts) {
    for (const Layout& to : kLayouts) {
      SCOPED_TRACE(testing::Message() << from.name << " to " << to.name);
      // 37 rows do not divide evenly among sixteen threads, so the shares of the threads differ in
      // size.
      const ZoBitmap source = PatternBitmap(from, 13, 37);
      const ZoBitmap destination = PatternBitmap(to, 13, 37, 3);
      const ZoBitmap copied = test::SameWithOneAndSixteenThreads(
          destination, [&](ZoBitmap& b) { return source.Copy(b, 0, 0); });
      // Starting from the destination keeps its layout and palette, so the accessors below convert
      // each pixel just as the copy has to.
      ZoBitmap expected(destination);
      for (std::int32_t y = 0; y < 37; ++y) {
        for (std::int32_t x = 0; x < 13; ++x) {
          // HDR sources go through the float accessor, because reading them as bytes would lose
          // precision before the destination's own conversion.
          if (from.format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR) {
            expected.PixelHDR(x, y, source.PixelHDR(x, y));
          } else {
            expected.Pixel(x, y, source.Pixel(x, y));
          }
        }
      }
      EXPECT_TRUE(SamePixels(copied, expected));
    }
  }
}

TEST(Geometry, CopyFromHdr64ToHdr128KeepsTheFloats) {
  ZoBitmap half;
  ASSERT_TRUE(half.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 2, 1));
  // Each of these values is exact in a 16-bit float, so widening to 32 bits must give equality
  // with no tolerance.
  half.PixelHDR(0, 0, ZoRGBAHDR(1.5f, -2.0f, 0.25f, 1.0f));
  half.PixelHDR(1, 0, ZoRGBAHDR(1000.0f, 0.0f, 3.0f, 0.5f));
  ZoBitmap full;
  ASSERT_TRUE(full.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 1, 2, 1, 0, 3));
  ASSERT_TRUE(half.Copy(full, 0, 0));
  EXPECT_EQ(full.PixelHDR(0, 0), ZoRGBAHDR(1.5f, -2.0f, 0.25f, 1.0f));
  EXPECT_EQ(full.PixelHDR(1, 0), ZoRGBAHDR(1000.0f, 0.0f, 3.0f, 0.5f));
}

TEST(Geometry, CopyBetweenPalettesMovesIndicesOnlyWhenThePalettesAreEqual) {
  ZoBitmap source = PatternBitmap(kPalettised, 16, 4);
  // Entry 9 repeats entry 4: equal palettes keep index 9, others map colours to entries.
  source.Palette[9] = source.Palette[4];
  source.Pixels[0] = 9;
  ZoBitmap same = PatternBitmap(kPalettised, 16, 4, 5);
  std::memcpy(same.Palette, source.Palette, 1024);
  ASSERT_TRUE(source.Copy(same, 0, 0));
  // With equal palettes the 64 index bytes are moved untouched, so the first pixel stays 9
  // although entry 4 has the same colour.
  EXPECT_EQ(std::memcmp(same.Pixels, source.Pixels, 64), 0);

  ZoBitmap other = PatternBitmap(kPalettised, 16, 4, 6);
  // Reversing the palette moves every colour to another index, so copying the indices unchanged
  // would show wrong colours. Source entries 4 and 9 land at 251 and 246.
  for (std::int32_t i = 0; i < 256; ++i) other.Palette[i] = source.Palette[255 - i];
  ASSERT_TRUE(source.Copy(other, 0, 0));
  for (std::int32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(other.Palette[other.Pixels[i]], source.Palette[source.Pixels[i]]);
  }
  EXPECT_EQ(other.Pixels[0], 255 - 9);  // the lower of the two entries of that colour
}

TEST(Geometry, FillSetsTheSizeAndEveryPixel) {
  ZoBitmap bitmap = PatternBitmap(kLayouts[3], 5, 5);
  ASSERT_TRUE(bitmap.Fill(ZoRGBA(255, 0, 0, 255), 7, 3));
  ASSERT_EQ(bitmap.Width, 7);
  ASSERT_EQ(bitmap.Height, 3);
  for (std::int32_t i = 0; i < 21; ++i) {
    // The layout keeps only the high bits: 255 reads back as 248, its top five bits, and alpha as
    // 128, its top bit.
    EXPECT_EQ(bitmap.Pixel(i % 7, i / 7), ZoRGBA(248, 0, 0, 128));
  }
  EXPECT_FALSE(bitmap.Fill(ZoRGBA(), -1, 3));
  EXPECT_EQ(bitmap.Width, 7);
  ZoBitmap empty;
  // An empty bitmap is refused even with a valid size, and it stays empty.
  EXPECT_FALSE(empty.Fill(ZoRGBA(), 3, 3));
  EXPECT_FALSE(empty.IsValid());
}

// One canvas change with its expected outcome. The sign picks the side: a negative amount adds or
// removes columns at the left or rows at the top, a positive one works at the right or bottom.
struct CanvasCase {
  bool expand;
  std::int32_t horizontal, vertical;
  std::int32_t width, height;
  // Where the old pixel (0, 0) lands, and the old pixel that the new (0, 0) shows.
  std::int32_t x, y;
};

TEST(Geometry, ExpandAndContractPutTheOldImageOnTheRightSide) {
  const CanvasCase cases[] = {
      {true, -3, 0, 13, 10, 3, 0},  {true, 3, 0, 13, 10, 0, 0},   {true, 0, -2, 10, 12, 0, 2},
      {true, 2, 2, 12, 12, 0, 0},   {false, 0, -5, 10, 5, 0, -5}, {false, 0, 5, 10, 5, 0, 0},
      {false, -4, 0, 6, 10, -4, 0}, {false, 4, 3, 6, 7, 0, 0},
  };
  const ZoBitmap source = PatternBitmap(kRgba32, 10, 10);
  for (const CanvasCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.expand ? "Expand " : "Contract ") << c.horizontal << ", " << c.vertical);
    ZoBitmap bitmap(source);
    ASSERT_TRUE(c.expand ? bitmap.Expand(c.horizontal, c.vertical)
                         : bitmap.Contract(c.horizontal, c.vertical));
    ASSERT_EQ(bitmap.Width, c.width);
    ASSERT_EQ(bitmap.Height, c.height);
    for (std::int32_t y = 0; y < c.height; ++y) {
      for (std::int32_t x = 0; x < c.width; ++x) {
        // Goes from the new pixel back to the old one. After Contract(-4, 0) the offset x is -4,
        // so new column 0 shows old column 4.
        const std::int32_t sx = x - c.x, sy = y - c.y;
        const bool old = sx >= 0 && sx < 10 && sy >= 0 && sy < 10;
        // Pixels that Expand adds hold the default ZoRGBA, while for Contract every remaining
        // pixel must come from the source.
        ASSERT_EQ(bitmap.Pixel(x, y), old ? source.Pixel(sx, sy) : ZoRGBA()) << x << ", " << y;
      }
    }
  }
}

TEST(Geometry, ExpandOfAPalettisedBitmapKeepsItsIndicesAndPalette) {
  ZoBitmap bitmap = PatternBitmap(kPalettised, 4, 4);
  // Added pixels are transparent black, and a palettised bitmap can show that only through an
  // entry of that colour. Entry 77 provides it, so 77 is the index expected in the new area.
  bitmap.Palette[77] = ZoRGBA(0, 0, 0, 0);
  const ZoBitmap source(bitmap);
  // Adds two columns at the left and one row at the bottom, so old pixel (0, 0) moves to (2, 0).
  ASSERT_TRUE(bitmap.Expand(-2, 1));
  ASSERT_EQ(bitmap.Width, 6);
  ASSERT_EQ(bitmap.Height, 5);
  EXPECT_EQ(std::memcmp(bitmap.Palette, source.Palette, 1024), 0);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      const bool old = x >= 2 && y < 4;
      EXPECT_EQ(*bitmap.PixelAddress(x, y), old ? *source.PixelAddress(x - 2, y) : 77);
    }
  }
}

TEST(Geometry, CanvasRefusalsLeaveTheBitmapAsItWas) {
  const ZoBitmap source = PatternBitmap(kRgba32, 10, 10);
  ZoBitmap bitmap(source);
  // Taking away all 10 columns or rows would leave nothing, which is refused and does not empty
  // the bitmap.
  EXPECT_FALSE(bitmap.Contract(10, 0));
  EXPECT_FALSE(bitmap.Contract(0, -10));
  // INT32_MIN has no positive counterpart in 32 bits, and INT32_MAX plus the 10 existing columns
  // overflows, so sizes worked out in plain 32-bit arithmetic would go wrong here.
  EXPECT_FALSE(bitmap.Contract(INT32_MIN, 0));
  EXPECT_FALSE(bitmap.Expand(INT32_MAX, 0));
  EXPECT_FALSE(bitmap.Expand(INT32_MIN, 0));
  EXPECT_FALSE(bitmap.Expand(0, INT32_MIN));
  EXPECT_TRUE(SamePixels(bitmap, source));
  {
    // A canvas too large to allocate: the old pixels and size stay.
    test::RecordingDebugger debugger;
    EXPECT_FALSE(bitmap.Expand(40000, 40000));
    // At 4 bytes a pixel this canvas needs 6.4 billion bytes. The failure must be reported exactly
    // once, to the debugger that lives for this scope.
    EXPECT_EQ(debugger.Reports().size(), 1u);
  }
  EXPECT_TRUE(SamePixels(bitmap, source));
  ZoBitmap empty;
  EXPECT_FALSE(empty.Expand(1, 1));
  ZoBitmap dxt = Dxt1(8, 8);
  const ZoBitmap dxtBefore(dxt);
  // For DXT both calls return true, yet the size and the blocks stay the same.
  EXPECT_TRUE(dxt.Expand(4, 4));
  EXPECT_TRUE(dxt.Contract(4, 4));
  EXPECT_TRUE(SamePixels(dxt, dxtBefore));
}

TEST(Geometry, AreaCopyHoldsTheAreaAndZeroWhereTheSourceEnds) {
  ZoBitmap source = PatternBitmap(kPalettised, 20, 10);
  source.UsesAlpha = true;
  source.ExposurePoint = 0.25f;
  // Of the 8 x 8 area, columns 15 to 19 and rows 4 to 9 exist in the source. That gives 5 x 6 real
  // pixels, and the rest is index 0 whatever colour that entry has.
  const ZoBitmap copy(source, 15, 4, 8, 8);
  ASSERT_EQ(copy.Width, 8);
  ASSERT_EQ(copy.Height, 8);
  EXPECT_EQ(copy.ExposurePoint, 0.25f);
  EXPECT_FALSE(copy.UsesAlpha);  // follows the masks
  EXPECT_EQ(std::memcmp(copy.Palette, source.Palette, 1024), 0);
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 8; ++x) {
      const bool inside = x < 5 && y < 6;
      EXPECT_EQ(*copy.PixelAddress(x, y), inside ? *source.PixelAddress(15 + x, 4 + y) : 0);
    }
  }
  // Column 20 is one past the source's last. Crop refuses such a start, but this constructor still
  // makes a valid bitmap, filled with zeros.
  const ZoBitmap outside(source, 20, 0, 3, 3);
  ASSERT_TRUE(outside.IsValid());
  EXPECT_EQ(*outside.PixelAddress(2, 2), 0);
}

TEST(Geometry, AreaCopyOfNegativeSizeOrEmptySourceIsEmpty) {
  const ZoBitmap source = PatternBitmap(kRgba32, 8, 8);
  // A constructor cannot return false, so a bad size shows as an empty bitmap. The pair -1, -1 has
  // a positive product and must be caught by its signs.
  for (const auto& [width, height] : {std::pair{-1, 4}, {4, -1}, {-1, -1}}) {
    const ZoBitmap copy(source, 0, 0, width, height);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.Width, 0);
  }
  EXPECT_FALSE(ZoBitmap(ZoBitmap(), 0, 0, 4, 4).IsValid());
}

TEST(Geometry, AreaCopyOfDxtTakesWholeBlocksFromTheAreaClippedToTheSource) {
  const ZoBitmap source = Dxt1(16, 8);       // 4 x 2 blocks of 8 bytes, 32 bytes a block row
  const ZoBitmap copy(source, 5, 4, 14, 7);  // blocks from (1, 1), 12 x 4 pixels
  ASSERT_EQ(copy.Width, 12);
  ASSERT_EQ(copy.Height, 4);
  ASSERT_EQ(copy.NumPixelBytes(), 24);
  // Skips one block row of 32 bytes and one block of 8 to reach block (1, 1). The three blocks
  // copied make up the 24 bytes.
  EXPECT_EQ(std::memcmp(copy.Pixels, source.Pixels + 32 + 8, 24), 0);

  // Past the source's blocks the copy is zero, and nothing beyond them is read.
  const ZoBitmap wide(source, 8, 4, 16, 8);
  // Both expected sizes equal the requested ones rounded down to whole blocks: 14 x 7 gives 12 x 4
  // above, while 16 x 8 stays and makes 4 x 2 blocks.
  ASSERT_EQ(wide.NumPixelBytes(), 64);
  const std::uint8_t zeros[16] = {};
  for (std::int32_t row = 0; row < 2; ++row) {
    const std::uint8_t* blocks = wide.Pixels + row * 32;
    if (row == 0) {
      // The area starts at block (2, 1), so only two source blocks lie to its right. They fill the
      // first half of the copy's first block row.
      EXPECT_EQ(std::memcmp(blocks, source.Pixels + 32 + 16, 16), 0);
    } else {
      EXPECT_EQ(std::memcmp(blocks, zeros, 16), 0);
    }
    EXPECT_EQ(std::memcmp(blocks + 16, zeros, 16), 0);
  }
  const ZoBitmap beyond(source, 40, 40, 8, 8);
  ASSERT_TRUE(beyond.IsValid());
  EXPECT_EQ(std::memcmp(beyond.Pixels, zeros, 16), 0);
}

}  // namespace
}  // namespace picta
