/// @file
/// The public face of picta::ZoMipmap: owns the chain it created until the chain is added to a
/// collection, or views a chain that another owns. Level bitmaps are handed out as views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <picta/files/dds/mipmap.h>
#include <picta/managed/bitmap.h>
#include <picta/managed/lifetime.h>

namespace picta::Managed {

class ZoMipmapCollection;

/// A mipmap chain of the object API: level 0 and its halved copies, as picta::ZoMipmap holds
/// them. Members forward to the native chain and return what it returns. Not safe to use from
/// two threads at once.
class ZoMipmap final {
 public:
  /// The pixel formats of picta::ZoBitmap::ZoPixelFormat.
  using ZoPixelFormat = ZoBitmap::ZoPixelFormat;
  /// The conversion qualities of picta::ZoBitmap::ZoConversionQuality.
  using ZoConversionQuality = ZoBitmap::ZoConversionQuality;

  /// A view of pParent, which must outlive it.
  explicit ZoMipmap(picta::ZoMipmap* pParent);
  /// Owns the file's chain (as Load reads it), or an empty chain when it cannot be loaded.
  explicit ZoMipmap(const std::u16string& fileName);
  /// Owns a chain of a copy of bitmap and its halved copies down to minSize (as
  /// picta::ZoMipmap::Create(bitmap, minSize) builds it; a negative minSize: level 0 only).
  /// std::invalid_argument for a null bitmap or one whose native bitmap is gone.
  explicit ZoMipmap(const ZoBitmap* bitmap, std::int32_t minSize = 1);
  ZoMipmap(const ZoMipmap&) = delete;
  ZoMipmap& operator=(const ZoMipmap&) = delete;
  /// Disposes.
  ~ZoMipmap();

  /// Deletes an owned chain with its levels; a view stays usable. Every member then throws
  /// std::invalid_argument on a disposed owner, and on a view whose chain is gone.
  void Dispose();

  /// Replaces the chain with a copy of bitmap and, when minSize is 0 or more, its halved copies
  /// down to minSize; views of the old levels end. False, with the chain empty, when the copy
  /// cannot be made; std::invalid_argument for a null bitmap or one whose native bitmap is
  /// gone.
  bool Create(const ZoBitmap* bitmap, std::int32_t minSize);
  /// Replaces the chain with numBitmaps cleared levels (0: a full chain down to 1 x 1) of that
  /// layout, as picta::ZoMipmap::Create does; a DXT level smaller than a block holds one
  /// block. Views of the old levels end. False for a negative count or when memory runs out.
  bool Create(std::int32_t numBitmaps, ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  /// Rebuilds the levels below level 0, each halved from the one above, until the long side
  /// reaches minSize (at least 1); views of the old lower levels end.
  void CreateMipmaps(std::int32_t minSize);
  /// Keeps level 0 only; views of the other levels end.
  void DestroyChildren();
  /// Replaces the chain by the file's: a DDS file's mip levels, or one level from a TGA, BMP,
  /// JPEG, PNG or OpenEXR file. Views of the old levels end. False, with the chain empty, when
  /// the file cannot be read.
  bool Load(const std::u16string& fileName);
  /// In the format of the name's extension: the whole chain for DDS with two or more levels,
  /// else level 0 with quality 0 to 1 (used by JPEG) and EXIF preserved. False, with nothing
  /// written, for an empty chain, a format other than DDS, TGA, BMP, JPEG, PNG and OpenEXR, or,
  /// when level 0 alone is saved, a quality outside 0 to 1; false also when the write fails.
  bool Save(const std::u16string& fileName, float quality = 1.0f);
  /// The number of levels.
  std::int32_t NumBitmaps() const;
  /// A view of level 0, or a view of no bitmap (IsValid false) for an empty chain.
  ZoBitmap Bitmap() const;
  /// A view of the level; std::out_of_range outside 0 .. NumBitmaps() - 1. A level view throws
  /// std::invalid_argument once its level is deleted, by the chain's owner or by a rebuild
  /// through a wrapper of this chain.
  ZoBitmap Bitmap(std::int32_t index) const;
  /// Resizes level 0 and, when the chain had further levels, rebuilds them down to minSize;
  /// views of the lower levels end. False only for an empty chain.
  bool Resize(std::int32_t width, std::int32_t height, bool filtered = true,
              std::int32_t minSize = 1);
  /// Converts every level as ZoBitmap::Convert does; true when all did.
  bool Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = picta::ZoBitmap::kDefaultMask,
               std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  /// The native chain; null once the chain is gone.
  picta::ZoMipmap* Parent() const;

 private:
  friend class ZoMipmapCollection;
  // A view of a chain whose lifetimes the collection keeps.
  ZoMipmap(picta::ZoMipmap* pParent, std::shared_ptr<ZoChainLifetimes> chain);
  // An owner of a new empty chain.
  ZoMipmap();

  // Throws std::invalid_argument when the wrapper reaches no chain.
  picta::ZoMipmap& Native() const;
  bool Alive() const;
  // The levels from first on were rebuilt.
  void Replaced(std::size_t first);
  ZoBitmap ViewOf(picta::ZoBitmap* level, std::size_t index) const;

  picta::ZoMipmap* m_pParent;
  bool m_Managed;
  // Shared with the collection once added; null for a view made over a bare pointer.
  std::shared_ptr<ZoChainLifetimes> m_Chain;
};

}  // namespace picta::Managed
