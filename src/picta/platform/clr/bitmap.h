// The drawing bitmap that callers of the object API hand in: a block of pixels in one of a few
// formats, reached through LockBits and UnlockBits. Nothing is drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace clr {

// Byte orders in memory: Format24bppRgb B,G,R; Format32bppArgb B,G,R,A.
enum class PixelFormat : std::int32_t { Format24bppRgb, Format32bppArgb };

std::int32_t BytesPerPixel(PixelFormat format);

enum class ImageLockMode : std::int32_t { ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 };

struct Rectangle {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// A locked rectangle: Scan0 is its top-left pixel, rows are Stride bytes apart and hold at
// least Width pixels of Format.
struct BitmapData {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Stride = 0;
  PixelFormat Format = PixelFormat::Format32bppArgb;
  std::uint8_t* Scan0 = nullptr;
};

class Bitmap {
 public:
  // A cleared bitmap whose rows are padded to a multiple of 4 bytes. std::invalid_argument for
  // a side below 1 or a block that would not fit in 32-bit strides and sizes.
  Bitmap(std::int32_t width, std::int32_t height,
         PixelFormat format = PixelFormat::Format32bppArgb);
  // Over the caller's height rows of stride bytes each (stride at least one row of pixels),
  // which must stay valid while the bitmap lives. std::invalid_argument for a null block, a
  // side below 1 or a stride too small.
  Bitmap(std::int32_t width, std::int32_t height, std::int32_t stride, PixelFormat format,
         std::uint8_t* scan0);
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() = default;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  PixelFormat Format() const { return format_; }

  // In the bitmap's own format the data reaches its pixels directly. In another format it is a
  // converted copy: filled from the pixels for ReadOnly and ReadWrite (cleared for WriteOnly),
  // and converted back by UnlockBits for WriteOnly and ReadWrite. One lock at a time;
  // std::invalid_argument for a rectangle not inside the bitmap, an unknown mode or a second
  // lock.
  BitmapData LockBits(const Rectangle& rect, ImageLockMode flags, PixelFormat format);
  // std::invalid_argument for data that is not the current lock's.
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
