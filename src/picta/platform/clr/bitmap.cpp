/*
 * Gives callers rectangles of a bitmap's pixels, in the bitmap's own format or converted to
 * another. Both constructors leave scan0_ at the first row, whether the block is own_ or the
 * caller's, so the locking code need not tell them apart. LockBits records the lock in the lock_
 * members, and UnlockBits must follow with the same Scan0 before another lock is granted. An empty
 * lock_copy_ marks a lock that reaches the pixels directly; otherwise rows pass through ConvertRow
 * on the way out, back or both.
 */
#include <picta/platform/clr/bitmap.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace clr {

namespace {

constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

std::int64_t RowBytes(std::int32_t width, PixelFormat format) {
  return std::int64_t{width} * BytesPerPixel(format);
}

// The stride is tested alone first: once it is known to fit 32 bits, its product with a 32-bit
// height cannot overflow 64 bits.
void CheckSize(std::int32_t width, std::int32_t height, std::int64_t stride) {
  if (width < 1 || height < 1) throw std::invalid_argument("a bitmap side is at least 1");
  if (stride > kMaxBytes || stride * height > kMaxBytes) {
    throw std::invalid_argument("the bitmap is too large");
  }
}

// Rows are padded to whole 32-bit words, as display bitmaps are.
std::int32_t PaddedStride(std::int32_t width, PixelFormat format) {
  // Five 24-bit pixels take 15 bytes and get a stride of 16; four take 12 and stay at 12.
  const std::int64_t stride = (RowBytes(width, format) + 3) / 4 * 4;
  // Only the width is in question here, hence a height of 1. The check must precede the cast,
  // which would otherwise cut off a large stride.
  CheckSize(width, 1, stride);
  return static_cast<std::int32_t>(stride);
}

bool ValidMode(ImageLockMode mode) {
  return mode == ImageLockMode::ReadOnly || mode == ImageLockMode::WriteOnly ||
         mode == ImageLockMode::ReadWrite;
}

// Converts one row of pixels between the two formats (which may be equal).
void ConvertRow(const std::uint8_t* from, PixelFormat fromFormat, std::uint8_t* to,
                PixelFormat toFormat, std::int32_t pixels) {
  const std::int32_t fromBytes = BytesPerPixel(fromFormat);
  const std::int32_t toBytes = BytesPerPixel(toFormat);
  if (fromFormat == toFormat) {
    std::memcpy(to, from, static_cast<std::size_t>(pixels) * static_cast<std::size_t>(toBytes));
    return;
  }
  for (std::int32_t i = 0; i < pixels; ++i, from += fromBytes, to += toBytes) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    // A 24-bit pixel is opaque; its alpha is lost on the way back.
    if (toBytes == 4) to[3] = 0xFF;
  }
}

}  // namespace

std::int32_t BytesPerPixel(PixelFormat format) {
  return format == PixelFormat::Format24bppRgb ? 3 : 4;
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, PixelFormat format)
    : width_(width),
      height_(height),
      stride_(PaddedStride(width, format)),
      format_(format),
      scan0_(nullptr) {
  // PaddedStride has vouched for one row only; this covers the whole block before it is allocated.
  CheckSize(width, height, stride_);
  own_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
  scan0_ = own_.data();
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, std::int32_t stride, PixelFormat format,
               std::uint8_t* scan0)
    : width_(width), height_(height), stride_(stride), format_(format), scan0_(scan0) {
  if (scan0 == nullptr) throw std::invalid_argument("scan0");
  CheckSize(width, height, stride);
  if (stride < RowBytes(width, format)) throw std::invalid_argument("stride");
}

std::uint8_t* Bitmap::Row(std::int32_t y) const {
  return scan0_ + static_cast<std::ptrdiff_t>(y) * stride_;
}

BitmapData Bitmap::LockBits(const Rectangle& rect, ImageLockMode flags, PixelFormat format) {
  // All the checks and the allocation come before locked_ is set, so a lock that throws leaves the
  // bitmap unlocked.
  if (locked_) throw std::invalid_argument("the bitmap is already locked");
  if (!ValidMode(flags)) throw std::invalid_argument("flags");
  if (rect.X < 0 || rect.Y < 0 || rect.Width < 1 || rect.Height < 1 ||
      std::int64_t{rect.X} + rect.Width > width_ || std::int64_t{rect.Y} + rect.Height > height_) {
    throw std::invalid_argument("the rectangle is not inside the bitmap");
  }
  BitmapData data;
  data.Width = rect.Width;
  data.Height = rect.Height;
  data.Format = format;
  if (format == format_) {
    // The stride stays that of the whole bitmap, so the bytes between two rows of the rectangle
    // are neighbouring pixels, not padding.
    data.Stride = stride_;
    data.Scan0 = Row(rect.Y) + std::int64_t{rect.X} * BytesPerPixel(format_);
    lock_copy_.clear();
  } else {
    data.Stride = PaddedStride(rect.Width, format);
    lock_copy_.assign(static_cast<std::size_t>(data.Stride) * static_cast<std::size_t>(rect.Height),
                      0);
    data.Scan0 = lock_copy_.data();
  }
  // The lock's state is stored before CopyToLock runs, because that reads lock_rect_ and
  // lock_data_.
  locked_ = true;
  lock_rect_ = rect;
  lock_mode_ = flags;
  lock_data_ = data;
  if (!lock_copy_.empty() && flags != ImageLockMode::WriteOnly) CopyToLock();
  return data;
}

void Bitmap::UnlockBits(const BitmapData& data) {
  // Only Scan0 identifies the lock. The copy back uses the stored lock_data_, so changes to the
  // caller's other fields have no effect.
  if (!locked_ || data.Scan0 != lock_data_.Scan0) {
    throw std::invalid_argument("the data is not this bitmap's lock");
  }
  if (!lock_copy_.empty() && lock_mode_ != ImageLockMode::ReadOnly) CopyFromLock();
  lock_copy_.clear();
  lock_copy_.shrink_to_fit();
  locked_ = false;
}

void Bitmap::CopyToLock() {
  const std::int32_t pixelBytes = BytesPerPixel(format_);
  for (std::int32_t y = 0; y < lock_rect_.Height; ++y) {
    ConvertRow(Row(lock_rect_.Y + y) + std::int64_t{lock_rect_.X} * pixelBytes, format_,
               lock_data_.Scan0 + static_cast<std::ptrdiff_t>(y) * lock_data_.Stride,
               lock_data_.Format, lock_rect_.Width);
  }
}

// Writes back the whole rectangle, so after WriteOnly the pixels the caller left alone turn black.
// A 24-bit lock on a 32-bit bitmap also sets every alpha in the rectangle to 255.
void Bitmap::CopyFromLock() {
  const std::int32_t pixelBytes = BytesPerPixel(format_);
  for (std::int32_t y = 0; y < lock_rect_.Height; ++y) {
    ConvertRow(lock_data_.Scan0 + static_cast<std::ptrdiff_t>(y) * lock_data_.Stride,
               lock_data_.Format, Row(lock_rect_.Y + y) + std::int64_t{lock_rect_.X} * pixelBytes,
               format_, lock_rect_.Width);
  }
}

}  // namespace clr
