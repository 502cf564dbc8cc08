// What the neighbourhood filters share: rows of a bitmap as plain arrays, converted once per
// source row by the accessors' rules, and per-slice scratch on cache lines of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <picta/image/bitmap.h>

namespace picta::filters {

// One float pixel in ZoRGBAHDR's order (blue, green, red, alpha); lanes add and multiply
// exactly as four separate floats do.
typedef float ZoPixel4 __attribute__((vector_size(16)));

// Pixels x .. x + count - 1 of row y as ReadPixelHDR gives them.
void ReadRowHDR(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
                ZoPixel4* out);
// The same as ReadPixel gives them.
void ReadRow(const ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
             ZoBitmap::ZoRGBA* out);
// Writes the pixels to x .. x + count - 1 of row y as WritePixelHDR does.
void WriteRowHDR(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
                 const ZoPixel4* in);
// The same as WritePixel does.
void WriteRow(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t count,
              const ZoBitmap::ZoRGBA* in);

// value modulo size, in 0 .. size - 1 also for negative values.
inline std::int64_t Wrapped(std::int64_t value, std::int64_t size) {
  const std::int64_t r = value % size;
  return r < 0 ? r + size : r;
}

// The scratch of every slice of one run in one block: each slice's share starts on a cache
// line of its own, so that the slices never write to a line another one reads.
class ZoSliceScratch {
 public:
  ZoSliceScratch() = default;
  ZoSliceScratch(const ZoSliceScratch&) = delete;
  ZoSliceScratch& operator=(const ZoSliceScratch&) = delete;
  ~ZoSliceScratch();

  // False when bytesPerSlice x slices does not fit or cannot be had.
  bool Allocate(std::uint64_t bytesPerSlice, std::int32_t slices);
  void* Slice(std::ptrdiff_t slice) const { return block_ + stride_ * slice; }

 private:
  std::uint8_t* block_ = nullptr;
  std::uint64_t stride_ = 0;
};

// Bytes of count values of size bytes each, rounded up to whole 64-byte lines; nullopt on
// overflow. The pieces of a slice's scratch are laid out with it.
std::optional<std::uint64_t> LineBytes(std::uint64_t count, std::uint64_t size);

// Slices for an operation whose every slice holds rowsPerSlice converted rows of the source:
// no more than would together exceed the source's own rows, so that tall windows cannot
// multiply the memory by the thread count.
std::int32_t SlicesForRows(std::int32_t slices, std::int64_t rowsPerSlice, std::int32_t height);

}  // namespace picta::filters
