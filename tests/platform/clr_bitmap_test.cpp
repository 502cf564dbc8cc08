/*
 * Checks how a bitmap hands out its pixels. A lock in the bitmap's own format points straight into
 * its rows, while a lock in another format gives a converted copy that is written back on unlock
 * if the mode writes. Wrong sizes, rectangles and locks must throw std::invalid_argument. A lock
 * has to be ended with the BitmapData it returned before the next one is taken. Where a test
 * passes its own rows to the bitmap, it can look there for what came back.
 */
#include <picta/platform/clr/bitmap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using clr::Bitmap;
using clr::BitmapData;
using clr::ImageLockMode;
using clr::PixelFormat;

constexpr auto kArgb = PixelFormat::Format32bppArgb;
constexpr auto kRgb = PixelFormat::Format24bppRgb;

TEST(ClrBitmap, OwnRowsArePaddedToWholeWordsAndLockedInPlace) {
  struct Case {
    PixelFormat format;
    std::int32_t width;
    std::int32_t stride;
  };
  // Strides round up to a multiple of four: 5 pixels of 3 bytes are 15 and become 16, while 4
  // pixels of 3 bytes and 3 pixels of 4 bytes are 12 already.
  for (const Case& c : {Case{kRgb, 5, 16}, Case{kRgb, 4, 12}, Case{kArgb, 3, 12}}) {
    Bitmap bitmap(c.width, 3, c.format);
    const BitmapData all = bitmap.LockBits({0, 0, c.width, 3}, ImageLockMode::ReadWrite, c.format);
    EXPECT_EQ(all.Stride, c.stride) << c.width;
    // Marks the second byte of the last row, so that a later lock can show it sees the same
    // memory.
    all.Scan0[2 * all.Stride + 1] = 77;
    bitmap.UnlockBits(all);
    // The same format reaches the pixels themselves: a sub-rectangle starts inside them.
    const BitmapData part = bitmap.LockBits({1, 2, 1, 1}, ImageLockMode::ReadOnly, c.format);
    EXPECT_EQ(part.Scan0, all.Scan0 + 2 * all.Stride + clr::BytesPerPixel(c.format));
    // The part starts one pixel into the marked row, so stepping back one pixel and forward one
    // byte lands on the 77.
    EXPECT_EQ(part.Scan0[-clr::BytesPerPixel(c.format) + 1], 77);
    bitmap.UnlockBits(part);
  }
}

// A 24-bit bitmap locked as 32-bit ARGB: its colours come opaque, and what the caller writes
// goes back without the alpha, only for the modes that write.
TEST(ClrBitmap, AnotherFormatIsAConvertedCopy) {
  std::vector<std::uint8_t> rows = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE,  // two pixels, then padding
                                    7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
  Bitmap bitmap(2, 2, 8, kRgb, rows.data());

  // Column 1 of both rows: one ARGB pixel per row makes a stride of 4, so the two pixels lie
  // together in 8 bytes.
  const BitmapData read = bitmap.LockBits({1, 0, 1, 2}, ImageLockMode::ReadOnly, kArgb);
  ASSERT_EQ(read.Stride, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(read.Scan0, read.Scan0 + 8),
            (std::vector<std::uint8_t>{4, 5, 6, 255, 10, 11, 12, 255}));
  read.Scan0[0] = 99;
  bitmap.UnlockBits(read);
  EXPECT_EQ(rows[3], 4) << "a read-only lock writes nothing back";

  const BitmapData write = bitmap.LockBits({1, 0, 1, 2}, ImageLockMode::WriteOnly, kArgb);
  EXPECT_EQ(std::vector<std::uint8_t>(write.Scan0, write.Scan0 + 8),
            std::vector<std::uint8_t>(8, 0))
      << "a write-only lock starts cleared";
  for (int i = 0; i < 8; ++i) write.Scan0[i] = static_cast<std::uint8_t>(100 + i);
  bitmap.UnlockBits(write);
  // The alphas 103 and 107 are dropped; column 0 and the padding keep their bytes.
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{1, 2, 3, 100, 101, 102, 0xEE, 0xEE,  //
                                             7, 8, 9, 104, 105, 106, 0xEE, 0xEE}));

  // The second row alone: byte 4 begins its second pixel, whose blue was set to 104 by the lock
  // before.
  const BitmapData both = bitmap.LockBits({0, 1, 2, 1}, ImageLockMode::ReadWrite, kArgb);
  EXPECT_EQ(both.Scan0[4], 104);
  both.Scan0[0] = 50;
  bitmap.UnlockBits(both);
  EXPECT_EQ(rows[8], 50);
  EXPECT_EQ(rows[14], 0xEE);
}

TEST(ClrBitmap, BadSizesRectanglesAndLocksAreRefused) {
  std::vector<std::uint8_t> rows(64);
  // Wrapped in functions so that each constructor runs inside EXPECT_THROW.
  const std::vector<std::function<void()>> refused = {
      [] { Bitmap(0, 1); },
      [] { Bitmap(1, -1); },
      [] { Bitmap(70000, 70000); },
      [&] { Bitmap(4, 2, 11, kRgb, rows.data()); },  // a 4-pixel 24-bit row needs 12 bytes
      [&] { Bitmap(1, 1, 4, kArgb, nullptr); },
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    EXPECT_THROW(refused[i](), std::invalid_argument) << i;
  }

  Bitmap bitmap(4, 3);
  // In the last rectangle X + Width exceeds the 32-bit range, so a plain sum could wrap round and
  // pass the bounds check.
  for (const clr::Rectangle& rect : {clr::Rectangle{-1, 0, 2, 2}, clr::Rectangle{0, 0, 5, 1},
                                     clr::Rectangle{3, 2, 1, 2}, clr::Rectangle{0, 0, 0, 1},
                                     clr::Rectangle{0x7FFFFFFF, 0, 2, 1}}) {
    EXPECT_THROW(bitmap.LockBits(rect, ImageLockMode::ReadOnly, kArgb), std::invalid_argument)
        << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height;
  }
  EXPECT_THROW(bitmap.LockBits({0, 0, 1, 1}, static_cast<ImageLockMode>(0), kArgb),
               std::invalid_argument);
  const BitmapData data = bitmap.LockBits({0, 0, 4, 3}, ImageLockMode::ReadOnly, kArgb);
  EXPECT_THROW(bitmap.LockBits({0, 0, 1, 1}, ImageLockMode::ReadOnly, kArgb),
               std::invalid_argument);
  BitmapData other = data;
  other.Scan0 += 4;
  // A refused unlock leaves the lock open, so the next call with the right data still succeeds.
  EXPECT_THROW(bitmap.UnlockBits(other), std::invalid_argument);
  bitmap.UnlockBits(data);
  EXPECT_THROW(bitmap.UnlockBits(data), std::invalid_argument);
}

}  // namespace
