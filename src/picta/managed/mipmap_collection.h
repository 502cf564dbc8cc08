// The public face of picta::ZoMipmapCollection: always owns its native collection, and with it
// every chain that was loaded, created or added; chains and levels are handed out as views.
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

class ZoMipmapCollection final {
 public:
  using ZoCollectionType = picta::ZoMipmapCollection::ZoCollectionType;
  using enum picta::ZoMipmapCollection::ZoCollectionType;
  using ZoPixelFormat = ZoBitmap::ZoPixelFormat;

  ZoMipmapCollection();
  // The file's chains, or an empty collection when it cannot be loaded.
  explicit ZoMipmapCollection(const std::u16string& fileName);
  ZoMipmapCollection(const ZoMipmapCollection&) = delete;
  ZoMipmapCollection& operator=(const ZoMipmapCollection&) = delete;
  ~ZoMipmapCollection();

  // Deletes the collection with every chain and level in it; every view taken from it then
  // throws std::invalid_argument, and so do the collection's members.
  void Dispose();

  // Loading and creating delete the chains held before, and end their views.
  bool Create(std::int32_t numMipMaps, ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  bool Load(const std::u16string& fileName);
  // The first bitmap, in the format of the name's extension.
  bool Save(const std::u16string& fileName);
  std::int32_t NumMipmaps() const;
  // A view of the chain; std::out_of_range outside 0 .. NumMipmaps() - 1.
  ZoMipmap Mipmap(std::int32_t index) const;
  // Takes over the chain of mipmap, which becomes a view of it. std::invalid_argument for a
  // null mipmap or one that does not own its chain (a view, added before, or disposed).
  void Add(ZoMipmap* mipmap);
  // A view of level 0 of the first chain; std::out_of_range for an empty collection.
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
