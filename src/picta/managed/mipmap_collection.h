/// @file
/// The public face of picta::ZoMipmapCollection: always owns its native collection, and with it
/// every chain that was loaded, created or added; chains and levels are handed out as views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picta/files/dds/mipmap_collection.h>
#include <picta/managed/bitmap.h>
#include <picta/managed/lifetime.h>
#include <picta/managed/mipmap.h>

namespace picta::Managed {

/// A collection of mipmap chains of the object API (cube faces, volume levels), as
/// picta::ZoMipmapCollection holds them. Members forward to the native collection and return
/// what it returns. Not safe to use from two threads at once.
class ZoMipmapCollection final {
 public:
  /// The collection types of picta::ZoMipmapCollection::ZoCollectionType.
  using ZoCollectionType = picta::ZoMipmapCollection::ZoCollectionType;
  using enum picta::ZoMipmapCollection::ZoCollectionType;
  /// The pixel formats of picta::ZoBitmap::ZoPixelFormat.
  using ZoPixelFormat = ZoBitmap::ZoPixelFormat;

  /// An empty collection.
  ZoMipmapCollection();
  /// The file's chains (as Load reads them), or an empty collection when it cannot be loaded.
  explicit ZoMipmapCollection(const std::u16string& fileName);
  ZoMipmapCollection(const ZoMipmapCollection&) = delete;
  ZoMipmapCollection& operator=(const ZoMipmapCollection&) = delete;
  /// Disposes.
  ~ZoMipmapCollection();

  /// Deletes the collection with every chain and level in it; every view taken from it then
  /// throws std::invalid_argument, and so do the collection's members.
  void Dispose();

  /// Replaces the chains with numMipMaps full chains of that layout (as
  /// picta::ZoMipmapCollection::Create); false, with the collection empty, for a count of 0 or
  /// less or when memory runs out. The chains held before are deleted and their views end.
  bool Create(std::int32_t numMipMaps, ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  /// Replaces the chains by the file's: a DDS file's faces or volume levels, or one chain of
  /// one level from a TGA, BMP, JPEG, PNG or OpenEXR file. False, with the collection empty,
  /// when the file cannot be read. The chains held before are deleted and their views end.
  bool Load(const std::u16string& fileName);
  /// Saves level 0 of the first chain in the format of the name's extension (TGA, BMP, JPEG,
  /// PNG or OpenEXR; never DDS) at quality 1. False for an empty collection, another format or
  /// a failed write.
  bool Save(const std::u16string& fileName);
  /// The number of chains.
  std::int32_t NumMipmaps() const;
  /// A view of the chain; std::out_of_range outside 0 .. NumMipmaps() - 1.
  ZoMipmap Mipmap(std::int32_t index) const;
  /// Takes over the chain of mipmap, which becomes a view of it. std::invalid_argument for a
  /// null mipmap or one that does not own its chain (a view, added before, or disposed).
  void Add(ZoMipmap* mipmap);
  /// A view of level 0 of the first chain; std::out_of_range for an empty collection.
  ZoBitmap Bitmap() const;

 private:
  picta::ZoMipmapCollection& Native() const;
  // The native collection's chains were all replaced.
  void ReplaceChains();

  picta::ZoMipmapCollection* m_pParent;
  // One entry per native chain, in the same order.
  std::vector<std::shared_ptr<ZoChainLifetimes>> m_Chains;
};

}  // namespace picta::Managed
