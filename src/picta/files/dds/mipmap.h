/// @file
/// A mipmap chain: a bitmap and its successively halved copies, level 0 the largest.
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

/// The formats whose files hold one image, which a chain takes as its only level: TGA, BMP,
/// JPEG, PNG and OpenEXR.
bool HoldsOneImage(ZoBitmap::ZoFileFormat format);

/// Loading by the first format of the name's extension, as chains and collections do: a DDS
/// file is read whole into memory for readDds, a one-image format goes to readOne, any other
/// fails. An exception from either counts as a failure. Returns what the reader returned.
bool LoadByFirstFormat(const char16_t* fileName,
                       const std::function<bool(basalt::ZoMappedFile&)>& readDds,
                       const std::function<bool()>& readOne);

/// A mipmap chain for a texture: level 0 and its successively halved copies, each a bitmap
/// the chain owns. Levels keep level 0's layout. Not safe to use from two threads at once.
class ZoMipmap {
 public:
  /// An empty chain.
  ZoMipmap() = default;
  /// The chain that Create(bitmap, minSize) builds; empty when it fails.
  ZoMipmap(const ZoBitmap& bitmap, std::int32_t minSize);
  /// Deletes every level.
  ~ZoMipmap() = default;
  ZoMipmap(const ZoMipmap&) = delete;
  ZoMipmap& operator=(const ZoMipmap&) = delete;

  /// The number of levels; 0 for an empty chain.
  std::int32_t NumBitmaps() const;
  /// The level, or null outside 0 to NumBitmaps() - 1; the chain keeps owning it.
  ZoBitmap* Bitmap(std::int32_t index) const;
  /// Level 0, or null for an empty chain.
  ZoBitmap* Bitmap() const;

  /// Replaces the chain with numBitmaps cleared levels in that layout (as ZoBitmap::Create
  /// takes it): level i is width and height halved i times, rounded down, at least 1 x 1
  /// (0 levels: a full chain down to 1 x 1). DXT levels are rounded up to whole 4 x 4 blocks, as a
  /// DDS file holds them: a level smaller than a block is one block of 4 x 4. A level whose
  /// creation fails stays in the chain, empty. False, with the chain empty, for a negative count
  /// or when memory runs out.
  bool Create(std::int32_t numBitmaps, ZoBitmap::ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  /// Replaces the chain with a copy of bitmap as level 0 (bitmap may be one of this chain's own
  /// levels) and, when minSize is 0 or more, CreateMipmaps(minSize). False, with the chain
  /// empty, when the copy cannot be made.
  bool Create(const ZoBitmap& bitmap, std::int32_t minSize);
  /// Rebuilds the levels below level 0, each resampled from the one above, until the long side
  /// reaches minSize; a side is never made smaller than minSize (taken as 1 when below 1). Each
  /// level is resampled filtered. The chain ends early at a level that cannot be resampled
  /// (DXT, or memory running out). Does nothing to an empty chain.
  void CreateMipmaps(std::int32_t minSize);
  /// Keeps level 0 only.
  void DestroyChildren();
  /// Resizes level 0 to width x height (as ZoBitmap::Resize) and, when the chain had further
  /// levels, rebuilds them down to minSize. False only for an empty chain; a level 0 that
  /// cannot be resized keeps its size.
  bool Resize(std::int32_t width, std::int32_t height, bool filtered, std::int32_t minSize);
  /// Converts every level as ZoBitmap::Convert does, also after one has failed; true when all
  /// did (an empty chain: true).
  bool Convert(ZoBitmap::ZoConversionQuality quality, ZoBitmap::ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = ZoBitmap::kDefaultMask,
               std::uint32_t redMask = ZoBitmap::kDefaultMask,
               std::uint32_t greenMask = ZoBitmap::kDefaultMask,
               std::uint32_t blueMask = ZoBitmap::kDefaultMask,
               std::uint32_t alphaMask = ZoBitmap::kDefaultMask);

  /// Replaces the chain by the file's. By the first format of the name's extension: a DDS file
  /// gives one level per mip level (of a cube map the first face, of a volume the first slice of
  /// each level), TGA, BMP, JPEG, PNG and OpenEXR files one level; other
  /// formats fail. False, with the chain empty, when the file cannot be read.
  bool Load(const char16_t* fileName);
  /// Saves in format, or for FILE_FORMAT_UNKNOWN in the first format of the name's extension.
  /// DDS with two or more levels writes the whole chain; otherwise level 0 alone is saved, as
  /// ZoBitmap::Save does with quality (0 to 1, for JPEG) and EXIF preserved. Only DDS and the
  /// one-image formats (HoldsOneImage) are written. False, with nothing written, for an empty
  /// chain, another format, or a quality outside 0 to 1 for a single level; false also when
  /// the write fails, and the file is then left as it was.
  bool Save(const char16_t* fileName, float quality, ZoBitmap::ZoFileFormat format) const;

  /// Appends the levels of a DDS file in memory to the chain; true when its level 0 was read.
  /// The library's loaders call it; a caller loads through Load.
  bool LoadDDS(basalt::ZoMappedFile& file);
  /// Writes the whole chain as one DDS file with a level per mip level. Refused (false, no
  /// file opened) for an empty chain or one whose levels a DDS reader would not find at their
  /// place: each level must have level 0's layout and the size of its level.
  bool SaveDDS(const char16_t* fileName) const;

  /// Deletes every level.
  void DeleteLevels();
  /// Appends level and takes it over (null is refused); returns it, or null, with level
  /// deleted, when memory runs out.
  ZoBitmap* AddBitmap(std::unique_ptr<ZoBitmap> level);

 private:
  std::vector<std::unique_ptr<ZoBitmap>> levels_;
};

}  // namespace picta
