/// @file
/// The drawing bitmap that callers of the object API hand in: a block of pixels in one of a few
/// formats, reached through LockBits and UnlockBits. Nothing is drawn.
#pragma once

#include <cstdint>
#include <vector>

/// The drawing bitmap that previews and display colour management work on: clr::Bitmap with
/// its pixel formats, lock modes and locked data.
namespace clr {

/// The pixel layouts of a drawing bitmap. Byte orders in memory: Format24bppRgb B,G,R (no
/// alpha); Format32bppArgb B,G,R,A.
enum class PixelFormat : std::int32_t { Format24bppRgb, Format32bppArgb };

/// Bytes of one pixel: 3 for Format24bppRgb, 4 for Format32bppArgb.
std::int32_t BytesPerPixel(PixelFormat format);

/// What a lock is for: ReadOnly reads the pixels, WriteOnly writes them without reading,
/// ReadWrite does both. Other values are refused by Bitmap::LockBits.
enum class ImageLockMode : std::int32_t { ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 };

/// A rectangle of pixels: its top-left corner (X, Y) and its size, in pixels.
struct Rectangle {
  /// Left column.
  std::int32_t X = 0;
  /// Top row.
  std::int32_t Y = 0;
  /// Columns.
  std::int32_t Width = 0;
  /// Rows.
  std::int32_t Height = 0;
};

/// A locked rectangle: Scan0 is its top-left pixel, rows are Stride bytes apart and hold at
/// least Width pixels of Format.
struct BitmapData {
  /// Pixels per row of the locked rectangle.
  std::int32_t Width = 0;
  /// Rows of the locked rectangle.
  std::int32_t Height = 0;
  /// Bytes from the start of one row to the start of the next; positive.
  std::int32_t Stride = 0;
  /// The layout of the pixels at Scan0: the one asked for in the lock.
  PixelFormat Format = PixelFormat::Format32bppArgb;
  /// The rectangle's top-left pixel; valid until the lock ends.
  std::uint8_t* Scan0 = nullptr;
};

/// A block of pixels, top row first, in one PixelFormat: owned by the bitmap, or the caller's
/// rows worked on in place. Not safe to use from two threads at once.
class Bitmap {
 public:
  /// A cleared bitmap whose rows are padded to a multiple of 4 bytes. std::invalid_argument for
  /// a side below 1 or a block that would not fit in 32-bit strides and sizes.
  Bitmap(std::int32_t width, std::int32_t height,
         PixelFormat format = PixelFormat::Format32bppArgb);
  /// Over the caller's height rows of stride bytes each (stride at least one row of pixels),
  /// which must stay valid while the bitmap lives. std::invalid_argument for a null block, a
  /// side below 1 or a stride too small.
  Bitmap(std::int32_t width, std::int32_t height, std::int32_t stride, PixelFormat format,
         std::uint8_t* scan0);
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  /// Frees an owned block; the caller's rows are left as they are.
  ~Bitmap() = default;

  /// Pixels per row.
  std::int32_t Width() const { return width_; }
  /// Rows.
  std::int32_t Height() const { return height_; }
  /// The layout the pixels are stored in.
  PixelFormat Format() const { return format_; }

  /// Locks rect for access in format. In the bitmap's own format the data reaches its pixels
  /// directly. In another format it is a converted copy: filled from the pixels for ReadOnly
  /// and ReadWrite (cleared for WriteOnly), and converted back by UnlockBits for WriteOnly and
  /// ReadWrite. One lock at a time;
  /// std::invalid_argument for a rectangle not inside the bitmap, an unknown mode or a second
  /// lock.
  BitmapData LockBits(const Rectangle& rect, ImageLockMode flags, PixelFormat format);
  /// Ends the lock that gave data, converting a copy back first (WriteOnly, ReadWrite). A
  /// 24-bit pixel read as 32-bit has alpha 255; alpha written to a 24-bit bitmap is dropped.
  /// std::invalid_argument for data that is not the current lock's.
  void UnlockBits(const BitmapData& data);

 private:
  std::uint8_t* Row(std::int32_t y) const;
  // Moves the locked rectangle between the bitmap and the lock's copy.
  void CopyToLock();
  void CopyFromLock();

  std::int32_t width_;
  std::int32_t height_;
  std::int32_t stride_;
  PixelFormat format_;
  std::vector<std::uint8_t> own_;  // empty over the caller's rows
  std::uint8_t* scan0_;

  bool locked_ = false;
  Rectangle lock_rect_;
  ImageLockMode lock_mode_ = ImageLockMode::ReadOnly;
  BitmapData lock_data_;
  std::vector<std::uint8_t> lock_copy_;  // empty when the lock reaches the pixels directly
};

}  // namespace clr
