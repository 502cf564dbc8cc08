/*
 * Checks how an area of a bitmap is copied into a caller's 32-bit bitmap. The source is usually
 * filled with a pattern computed from position and channel, the destination starts as 0xAB between
 * guard bytes, and the comparison recomputes the pattern for the window that should show and
 * expects 0 around it. DXT areas are compared with a decompressed reference instead. Preview
 * returns the destination on success and null when the area cannot be converted. The last test
 * runs one slice's worker by itself.
 */
#include <picta/managed/bitmap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <picta/managed/preview_thread.h>
#include <picta/platform/clr/bitmap.h>

namespace {

using picta::Managed::ZoBitmap;

// A byte of pixel (x, y), channel c, that differs from its neighbours' and is never 0.
std::uint8_t PatternByte(int x, int y, int c) {
  // The values run from 1 to 250, so a copied byte cannot be mistaken for a cleared one. Pixel (2,
  // 3), channel 1 gives 1 + (14 + 39 + 61) % 250 = 115. Coordinates must not be negative, or the
  // remainder could be too.
  return static_cast<std::uint8_t>(1 + (x * 7 + y * 13 + c * 61) % 250);
}

// Writes rows of exactly width * 4 bytes in the order that the masks give on a little-endian
// machine: blue, green, red, alpha. A failed ASSERT leaves only this helper, not the test that
// called it.
void FillPattern(ZoBitmap& bitmap, int width, int height) {
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height, 0xFF0000, 0xFF00,
                            0xFF, 0xFF000000));
  std::uint8_t* pixels = bitmap.Pixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) pixels[(y * width + x) * 4 + c] = PatternByte(x, y, c);
    }
  }
}

// The destination's rows in a caller's block with guard bytes before and after it, so that a
// write outside the rows shows.
class Destination {
 public:
  Destination(int width, int height, int stride = 0)
      : stride_(stride > 0 ? stride : width * 4),
        block_(kGuard + static_cast<std::size_t>(stride_) * height + kGuard, 0xAB),
        bitmap_(width, height, stride_, clr::PixelFormat::Format32bppArgb, block_.data() + kGuard) {}

  clr::Bitmap* Bitmap() { return &bitmap_; }
  // x may go past the width when the rows are padded: with a width of 40 and a stride of 180, x =
  // 40 is byte 160 of the row, the first of the padding.
  const std::uint8_t* Byte(int x, int y, int c) const {
    return block_.data() + kGuard + static_cast<std::size_t>(y) * stride_ + x * 4 + c;
  }
  std::vector<std::uint8_t> Rows() const {
    return {block_.begin() + kGuard, block_.end() - kGuard};
  }
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (block_[i] != 0xAB || block_[block_.size() - 1 - i] != 0xAB) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kGuard = 64;
  // Members are initialised in this order, and it matters: block_ is sized from stride_, and
  // bitmap_ is given a pointer into block_.
  int stride_;
  std::vector<std::uint8_t> block_;
  clr::Bitmap bitmap_;
};

// Destination pixel (x, y) holds source pixel (sx, sy) inside the window that starts at
// destination (left, top) and is columns x rows in size, and 0 everywhere else.
void ExpectPreview(const Destination& destination, int width, int height, int left, int top,
                   int columns, int rows, int sourceX, int sourceY) {
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= left && x < left + columns && y >= top && y < top + rows;
      for (int c = 0; c < 4; ++c) {
        const std::uint8_t expected =
            inside ? PatternByte(x - left + sourceX, y - top + sourceY, c) : 0;
        // Every differing byte is counted, but only the first five are reported, so a shifted
        // window does not flood the log.
        if (*destination.Byte(x, y, c) != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": "
                        << int(*destination.Byte(x, y, c)) << " instead of " << int(expected);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(destination.GuardsIntact());
}

TEST(ManagedPreview, TheAreaLandsAtItsPlaceAndEverythingElseIsCleared) {
  ZoBitmap bitmap;
  FillPattern(bitmap, 100, 50);
  Destination destination(200, 200);
  ASSERT_EQ(bitmap.Preview(0, 0, 100, 50, destination.Bitmap(), 10, 20), destination.Bitmap());
  ExpectPreview(destination, 200, 200, 10, 20, 100, 50, 0, 0);
}

TEST(ManagedPreview, AreasAreClippedAtBothBitmapsAndNegativePositionsCountAsZero) {
  struct Case {
    const char* what;
    int areaX, areaY, areaWidth, areaHeight, destinationX, destinationY;
    // The window that must show, and the source pixel at its top left.
    int left, top, columns, rows, sourceX, sourceY;
  };
  // An area of 40 columns placed at column 25 of 40 has room for 15. A negative position moves to
  // 0 and the size stays as given: -5 with a width of 6 still shows 6 columns. In the last case
  // position plus size exceeds a 32-bit int, and the window must still come out empty. An empty
  // window still clears the whole destination.
  const Case cases[] = {
      {"wider than the room", 0, 0, 40, 10, 25, 0, 25, 0, 15, 10, 0, 0},
      {"taller than the room", 3, 2, 10, 30, 0, 20, 0, 20, 10, 10, 3, 2},
      {"past the bitmap's edges", 30, 20, 50, 50, 1, 2, 1, 2, 10, 10, 30, 20},
      {"negative area position", -5, -3, 6, 4, 2, 1, 2, 1, 6, 4, 0, 0},
      {"negative destination position", 4, 5, 8, 6, -7, -2, 0, 0, 8, 6, 4, 5},
      {"starts at the bitmap's width", 40, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
      {"starts at the bitmap's height", 0, 30, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
      {"starts at the destination's width", 0, 0, 5, 5, 40, 0, 0, 0, 0, 0, 0, 0},
      {"starts at the destination's height", 0, 0, 5, 5, 0, 30, 0, 0, 0, 0, 0, 0},
      {"negative size", 0, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0, 0},
      {"far positions", 0x7FFFFFF0, 0, 0x7FFFFFFF, 5, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0, 0},
  };
  ZoBitmap bitmap;
  FillPattern(bitmap, 40, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows padded to 180 bytes: the padding belongs to the rows and is cleared as well.
    Destination destination(40, 30, 180);
    ASSERT_EQ(bitmap.Preview(c.areaX, c.areaY, c.areaWidth, c.areaHeight, destination.Bitmap(),
                             c.destinationX, c.destinationY),
              destination.Bitmap());
    ExpectPreview(destination, 40, 30, c.left, c.top, c.columns, c.rows, c.sourceX, c.sourceY);
    for (int y = 0; y < 30; ++y) EXPECT_EQ(*destination.Byte(40, y, 0), 0) << "padding of " << y;
  }
}

TEST(ManagedPreview, TheSliceCountDoesNotChangeTheResult) {
  ZoBitmap bitmap;
  FillPattern(bitmap, 23, 37);
  // The thread limit belongs to the class, not to one bitmap, so it is saved here and put back
  // below. The checks in between are non-fatal and cannot skip that step.
  const std::uint32_t saved = ZoBitmap::MaxThreads(true);
  std::vector<std::vector<std::uint8_t>> results;
  for (std::uint32_t threads : {1u, 3u, 16u}) {
    ZoBitmap::MaxThreads(threads, true);
    // A single row is fewer than 3 or 16 slices could share, and 37 rows divide evenly by neither:
    // 37 = 3 * 12 + 1 = 16 * 2 + 5.
    for (int rows : {1, 37}) {
      Destination destination(30, 40);
      bitmap.Preview(2, 0, 20, rows, destination.Bitmap(), 5, 3);
      ExpectPreview(destination, 30, 40, 5, 3, 20, rows, 2, 0);
      if (rows == 37) results.push_back(destination.Rows());
    }
  }
  ZoBitmap::MaxThreads(saved, true);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

// A 24-bit bitmap is shown through a 32-bit copy of the area, opaque; the bitmap itself keeps
// its format.
TEST(ManagedPreview, OtherFormatsAreConvertedOverTheArea) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 9, 7));
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      // Channel 2 goes in as red and channel 0 as blue because the preview's bytes run blue,
      // green, red, alpha. The alpha of 0 given here must not show: the check below expects 255.
      bitmap.Pixel(x, y, ZoBitmap::ZoRGBA(PatternByte(x, y, 2), PatternByte(x, y, 1),
                                          PatternByte(x, y, 0), 0));
    }
  }
  Destination destination(8, 8);
  ASSERT_EQ(bitmap.Preview(2, 3, 5, 4, destination.Bitmap(), 1, 2), destination.Bitmap());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 6 && y >= 2 && y < 6;
      for (int c = 0; c < 4; ++c) {
        const int expected = !inside ? 0 : c == 3 ? 255 : PatternByte(x - 1 + 2, y - 2 + 3, c);
        EXPECT_EQ(*destination.Byte(x, y, c), expected) << x << "," << y << " " << c;
      }
    }
  }
  EXPECT_EQ(bitmap.BitsPerPixel(), 24);
  EXPECT_TRUE(destination.GuardsIntact());
}

// DXT areas shrink to whole blocks in width and height (6 columns show 4, 3 columns show
// nothing) and show the pixels from the area's start, wherever it lies in its block.
TEST(ManagedPreview, CompressedAreasShrinkToWholeBlocks) {
  constexpr int kSize = 16;
  ZoBitmap bitmap;
  FillPattern(bitmap, kSize, kSize);
  // DXT1 loses detail, so the pattern itself cannot serve as the expectation. The reference gets
  // the same low-quality compression and is then unpacked to 32 bits, which gives the values the
  // compressed bitmap should show.
  ZoBitmap reference(&bitmap);
  ASSERT_TRUE(bitmap.Convert(ZoBitmap::QUALITY_LOW, ZoBitmap::PIXEL_FORMAT_DXT1));
  ASSERT_TRUE(reference.Parent()->Convert(picta::ZoBitmap::QUALITY_LOW,
                                          picta::ZoBitmap::PIXEL_FORMAT_DXT1));
  ASSERT_TRUE(reference.Convert(ZoBitmap::QUALITY_MEDIUM, ZoBitmap::PIXEL_FORMAT_RGBA, 32,
                                0xFF0000, 0xFF00, 0xFF, 0xFF000000));
  struct Case {
    int areaX, areaY, areaWidth, areaHeight, destinationX, destinationY;
    int columns, rows;  // what shows
  };
  // The area is clipped at both bitmaps first and then rounded down to a multiple of 4. From
  // column 3 a width of 16 is clipped to 13 and shows 12; placed at column 5, 16 columns have room
  // for 11 and show 8; from column 13 only 3 are left, which show nothing.
  const Case cases[] = {
      {0, 0, 6, 16, 0, 0, 4, 16},  {0, 0, 3, 16, 0, 0, 0, 0},  {0, 0, 16, 3, 0, 0, 0, 0},
      {0, 0, 16, 7, 0, 0, 16, 4},  {0, 0, 8, 13, 2, 1, 8, 12}, {2, 2, 4, 4, 0, 0, 4, 4},
      {1, 3, 8, 6, 3, 2, 8, 4},    {5, 6, 9, 10, 0, 0, 8, 8},  {3, 1, 16, 16, 0, 0, 12, 12},
      {0, 0, 16, 16, 5, 7, 8, 8},  {7, 9, 5, 5, 11, 10, 4, 4}, {13, 13, 4, 4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.areaX << "," << c.areaY << " " << c.areaWidth
                                    << " x " << c.areaHeight << " at " << c.destinationX << ","
                                    << c.destinationY);
    Destination shown(kSize, kSize);
    ASSERT_EQ(bitmap.Preview(c.areaX, c.areaY, c.areaWidth, c.areaHeight, shown.Bitmap(),
                             c.destinationX, c.destinationY),
              shown.Bitmap());
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool inside = x >= c.destinationX && x < c.destinationX + c.columns &&
                            y >= c.destinationY && y < c.destinationY + c.rows;
        // Outside the window these may lie beyond the reference, so they serve as an index only
        // when inside is true.
        const int sourceX = x - c.destinationX + c.areaX;
        const int sourceY = y - c.destinationY + c.areaY;
        for (int ch = 0; ch < 4; ++ch) {
          const int expected =
              inside ? reference.Pixels()[(sourceY * kSize + sourceX) * 4 + ch] : 0;
          if (*shown.Byte(x, y, ch) != expected && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch << ": "
                          << int(*shown.Byte(x, y, ch)) << " instead of " << expected;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(shown.GuardsIntact());
  }
}

// DXT2 blocks cannot be decompressed: the preview fails before the destination is touched.
TEST(ManagedPreview, AnAreaThatCannotBeConvertedGivesNull) {
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_DXT2, -1, 8, 8));
  Destination destination(8, 8);
  EXPECT_EQ(bitmap.Preview(0, 0, 8, 8, destination.Bitmap(), 0, 0), nullptr);
  EXPECT_EQ(destination.Rows(), std::vector<std::uint8_t>(8 * 8 * 4, 0xAB));
  EXPECT_NO_THROW(destination.Bitmap()->UnlockBits(destination.Bitmap()->LockBits(
      {0, 0, 8, 8}, clr::ImageLockMode::ReadOnly, clr::PixelFormat::Format32bppArgb)))
      << "no lock is left behind";
}

TEST(ManagedPreview, ABitmapWithoutPixelsLeavesTheDestinationAlone) {
  ZoBitmap empty;
  Destination destination(4, 4);
  // Without pixels the destination is returned but not cleared, unlike an empty window of a bitmap
  // that has some.
  EXPECT_EQ(empty.Preview(0, 0, 4, 4, destination.Bitmap(), 0, 0), destination.Bitmap());
  EXPECT_EQ(destination.Rows(), std::vector<std::uint8_t>(4 * 4 * 4, 0xAB));
  // A null destination is refused even though there is nothing to copy, so the missing pixels must
  // not end the call before the argument is checked.
  EXPECT_THROW(empty.Preview(0, 0, 4, 4, nullptr, 0, 0), std::invalid_argument);
  empty.Dispose();
  EXPECT_THROW(empty.Preview(0, 0, 4, 4, destination.Bitmap(), 0, 0), std::invalid_argument);
}

// One slice's record: only its own rows are written, from its own source rows.
TEST(ManagedPreview, AThreadCopiesTheRowsOfItsRecord) {
  const std::vector<std::uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 3 rows
  std::vector<std::uint8_t> destination(3 * 6, 0xAB);
  picta::Managed::ZoPreviewThreadParams params;
  params.StartRow = 1;
  params.NumRows = 2;
  // Both pointers name row 0 of their buffers, and StartRow is counted from there in each stride.
  // Row 1 is read from byte 4 and written from byte 6 + 1 = 7, giving 5, 6, 7; the 8 lies beyond
  // RowBytes. The rest of the row, one byte before and two after, becomes 0.
  params.Source = source.data();
  params.Destination = destination.data();
  params.SourceStride = 4;
  params.DestinationStride = 6;
  params.DestinationOffset = 1;
  params.RowBytes = 3;
  picta::Managed::StaticPreviewThread(&params).DoWork();
  EXPECT_EQ(destination, (std::vector<std::uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,  //
                                                    0, 5, 6, 7, 0, 0,                    //
                                                    0, 9, 10, 11, 0, 0}));
}

}  // namespace
