// Helpers for the operations that build a new pixel block beside the old one, or a new
// bitmap in the layout of another.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta {

// Makes block a bitmap in model's format, bits per pixel, masks and palette, width x height,
// with its pixels not cleared, so that writing a colour into it gives what writing it into
// model would. False when Create fails.
bool CreateBlockLike(ZoBitmap& block, const ZoBitmap& model, std::int32_t width,
                     std::int32_t height);

// Releases target's pixel block and gives it pixels, a complete block of width x height in
// target's layout.
void ReplacePixelBlock(ZoBitmap& target, std::uint8_t* pixels, std::int32_t width,
                       std::int32_t height);

// ReplacePixelBlock with block's pixels and size; block keeps its palette and loses its pixels.
void ReplacePixelBlock(ZoBitmap& target, ZoBitmap& block);

// Every field of source but the blocks and Cancelled.
void CopyRecord(ZoBitmap& target, const ZoBitmap& source);

// What the area and resized copies take from rhs before they make pixels: every field but the
// pixel block, the masks applied anew (so UsesAlpha follows them) and a copy of the palette.
// False, with target destroyed, when the palette cannot be allocated.
bool CopyLayout(ZoBitmap& target, const ZoBitmap& rhs);

// A block of scratch bytes from the core allocator, released with the object.
class ZoScratchBlock {
 public:
  explicit ZoScratchBlock(std::uint64_t bytes);
  ZoScratchBlock(const ZoScratchBlock&) = delete;
  ZoScratchBlock& operator=(const ZoScratchBlock&) = delete;
  ~ZoScratchBlock();
  // Null when the block could not be allocated.
  std::uint8_t* Bytes() const { return bytes_; }

 private:
  std::uint8_t* bytes_;
};

}  // namespace picta
