// A mipmap chain: a bitmap and its successively halved copies, level 0 the largest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <picta/image/bitmap.h>

namespace basalt {
class ZoMappedFile;
}

namespace picta {

// The formats whose files hold one image, which a chain takes as its only level: TGA, BMP,
// JPEG, PNG and OpenEXR.
bool HoldsOneImage(ZoBitmap::ZoFileFormat format);

// Loading by the first format of the name's extension, as chains and collections do: a DDS
// file is read whole into memory for readDds, a one-image format goes to readOne, any other
// fails. An exception from either counts as a failure.
bool LoadByFirstFormat(const char16_t* fileName,
                       const std::function<bool(basalt::ZoMappedFile&)>& readDds,
                       const std::function<bool()>& readOne);

class ZoMipmap {
 public:
  ZoMipmap() = default;
  // The chain that Create(bitmap, minSize) builds.
  ZoMipmap(const ZoBitmap& bitmap, std::int32_t minSize);
  ~ZoMipmap() = default;
  ZoMipmap(const ZoMipmap&) = delete;
  ZoMipmap& operator=(const ZoMipmap&) = delete;

  std::int32_t NumBitmaps() const;
  // The level, or null outside 0 to NumBitmaps() - 1; the chain keeps owning it.
  ZoBitmap* Bitmap(std::int32_t index) const;
  // Level 0, or null for an empty chain.
  ZoBitmap* Bitmap() const;

  // numBitmaps cleared levels of the halved sizes (0: a full chain down to 1 x 1); a level
  // whose creation fails stays in the chain, empty. False for a negative count. DXT levels are
  // rounded up to whole blocks, as a DDS file holds them: a level below 4 x 4 is one block.
  bool Create(std::int32_t numBitmaps, ZoBitmap::ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  // A copy of bitmap as level 0 and, when minSize is 0 or more, CreateMipmaps(minSize);
  // bitmap may be a level of this chain.
  bool Create(const ZoBitmap& bitmap, std::int32_t minSize);
  // Rebuilds the levels below level 0, each resampled from the one above, until the long side
  // reaches minSize; a side is never made smaller than minSize (taken as 1 when below 1). The
  // chain ends early at a level that cannot be resampled (DXT, or memory running out).
  void CreateMipmaps(std::int32_t minSize);
  // Keeps level 0 only.
  void DestroyChildren();
  // Resizes level 0 and, when the chain had further levels, rebuilds them.
  bool Resize(std::int32_t width, std::int32_t height, bool filtered, std::int32_t minSize);
  // Converts every level, also after one has failed; true when all did.
  bool Convert(ZoBitmap::ZoConversionQuality quality, ZoBitmap::ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = ZoBitmap::kDefaultMask,
               std::uint32_t redMask = ZoBitmap::kDefaultMask,
               std::uint32_t greenMask = ZoBitmap::kDefaultMask,
               std::uint32_t blueMask = ZoBitmap::kDefaultMask,
               std::uint32_t alphaMask = ZoBitmap::kDefaultMask);

  // By the first format of the name's extension: a DDS file gives one level per mip level,
  // other readable formats one level. The chain is empty after a failure.
  bool Load(const char16_t* fileName);
  // DDS with two or more levels writes the whole chain; otherwise level 0 alone is saved.
  bool Save(const char16_t* fileName, float quality, ZoBitmap::ZoFileFormat format) const;

  // DDS files (files/dds_*.cpp). LoadDDS appends the file's levels to the chain and tells
  // whether its level 0 was read. SaveDDS refuses, before any file is opened, a chain whose
  // levels a DDS reader would not find at their place: each level must have level 0's layout
  // and the size of its level.
  bool LoadDDS(basalt::ZoMappedFile& file);
  bool SaveDDS(const char16_t* fileName) const;

  // Deletes every level.
  void DeleteLevels();
  // Appends level (null is refused); null, with level deleted, when memory runs out.
  ZoBitmap* AddBitmap(std::unique_ptr<ZoBitmap> level);

 private:
  std::vector<std::unique_ptr<ZoBitmap>> levels_;
};

}  // namespace picta
