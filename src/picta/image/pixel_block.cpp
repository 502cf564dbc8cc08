/*
 * Prepares bitmaps and raw memory for operations that cannot work in place, and moves finished
 * pixels into their target. An operation can fill a bitmap made by CreateBlockLike and then pass
 * it to ReplacePixelBlock, which leaves the target's format and palette alone. CopyLayout instead
 * turns the target into a bitmap with the source's description but no pixels yet. Blocks are taken
 * and released through the core allocator, so pixels handed over must come from it too.
 */
#include <picta/image/pixel_block.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <picta/core/core_allocator.h>
#include <picta/image/geometry/pixel_moves.h>

namespace picta {

bool CreateBlockLike(ZoBitmap& block, const ZoBitmap& model, std::int32_t width,
                     std::int32_t height) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = model.PixelFormatDescriptor;
  if (!block.Create(d.Format, d.BitsPerPixel, width, height, d.RedMask, d.GreenMask, d.BlueMask,
                    d.AlphaMask, false)) {
    return false;
  }
  // Equal palettes make an index mean the same colour in both bitmaps.
  if (block.Palette != nullptr && model.Palette != nullptr) {
    std::memcpy(block.Palette, model.Palette, kPaletteBytes);
  }
  return true;
}

void ReplacePixelBlock(ZoBitmap& target, std::uint8_t* pixels, std::int32_t width,
                       std::int32_t height) {
  // The old block goes first, so pixels must not point into it.
  core_free(target.Pixels);
  target.Pixels = pixels;
  target.Width = width;
  target.Height = height;
}

void ReplacePixelBlock(ZoBitmap& target, ZoBitmap& block) {
  // Clearing block.Pixels passes ownership on, so that the two bitmaps never hold the same memory.
  ReplacePixelBlock(target, std::exchange(block.Pixels, nullptr), block.Width, block.Height);
}

void CopyRecord(ZoBitmap& target, const ZoBitmap& source) {
  target.Width = source.Width;
  target.Height = source.Height;
  target.PixelFormatDescriptor = source.PixelFormatDescriptor;
  target.UsesAlpha = source.UsesAlpha;
  target.LoadedUsingAlpha = source.LoadedUsingAlpha;
  target.TransparentAlpha = source.TransparentAlpha;
  target.ExposurePoint = source.ExposurePoint;
  target.ExposureRange = source.ExposureRange;
  target.UsesPremultipliedAlpha = source.UsesPremultipliedAlpha;
  target.PremultipliedAlphaPower = source.PremultipliedAlphaPower;
  target.RawDevelopmentSettings = source.RawDevelopmentSettings;
  target.EXIFRecord = source.EXIFRecord;
}

bool CopyLayout(ZoBitmap& target, const ZoBitmap& rhs) {
  // This empties target before rhs is read, so the two must be different bitmaps.
  target.Destroy();
  CopyRecord(target, rhs);
  const ZoBitmap::ZoPixelFormatDescriptor& d = rhs.PixelFormatDescriptor;
  target.SetChannelMasks(d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask);
  if (d.Format != ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED) return true;
  target.Palette = static_cast<ZoBitmap::ZoRGBA*>(core_malloc(kPaletteBytes, 1));
  if (target.Palette == nullptr) {
    target.Destroy();
    return false;
  }
  if (rhs.Palette != nullptr) {
    std::memcpy(target.Palette, rhs.Palette, kPaletteBytes);
  } else {
    // A source without a palette still yields 256 defined entries.
    std::fill(target.Palette, target.Palette + 256, ZoBitmap::ZoRGBA());
  }
  return true;
}

ZoScratchBlock::ZoScratchBlock(std::uint64_t bytes)
    : bytes_(static_cast<std::uint8_t*>(core_malloc(bytes, 16))) {}

ZoScratchBlock::~ZoScratchBlock() { core_free(bytes_); }

}  // namespace picta
