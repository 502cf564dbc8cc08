// The public face of picta::ZoMipmap: owns the chain it created until the chain is added to a
// collection, or views a chain that another owns. Level bitmaps are handed out as views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <picta/files/dds/mipmap.h>
#include <picta/managed/bitmap.h>
#include <picta/managed/lifetime.h>

namespace picta::Managed {

class ZoMipmapCollection;

class ZoMipmap final {
 public:
  using ZoPixelFormat = ZoBitmap::ZoPixelFormat;
  using ZoConversionQuality = ZoBitmap::ZoConversionQuality;

  // A view of pParent, which must outlive it.
  explicit ZoMipmap(picta::ZoMipmap* pParent);
  // The file's chain, or an empty chain when it cannot be loaded.
  explicit ZoMipmap(const std::u16string& fileName);
  // bitmap and its halved copies down to minSize.
  explicit ZoMipmap(const ZoBitmap* bitmap, std::int32_t minSize = 1);
  ZoMipmap(const ZoMipmap&) = delete;
  ZoMipmap& operator=(const ZoMipmap&) = delete;
  ~ZoMipmap();

  // Deletes an owned chain with its levels; a view stays usable. Every member then throws
  // std::invalid_argument on a disposed owner, and on a view whose chain is gone.
  void Dispose();

  bool Create(const ZoBitmap* bitmap, std::int32_t minSize);
  bool Create(std::int32_t numBitmaps, ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  void CreateMipmaps(std::int32_t minSize);
  void DestroyChildren();
  bool Load(const std::u16string& fileName);
  // In the format of the name's extension.
  bool Save(const std::u16string& fileName, float quality = 1.0f);
  std::int32_t NumBitmaps() const;
  // A view of level 0, or a view of no bitmap (IsValid false) for an empty chain.
  ZoBitmap Bitmap() const;
  // A view of the level; std::out_of_range outside 0 .. NumBitmaps() - 1. A level view throws
  // std::invalid_argument once its level is deleted, by the chain's owner or by a rebuild
  // through a wrapper of this chain.
  ZoBitmap Bitmap(std::int32_t index) const;
  bool Resize(std::int32_t width, std::int32_t height, bool filtered = true,
              std::int32_t minSize = 1);
  bool Convert(ZoConversionQuality quality, ZoPixelFormat pixelFormat,
               std::uint32_t bitsPerPixel = picta::ZoBitmap::kDefaultMask,
               std::uint32_t redMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t greenMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t blueMask = picta::ZoBitmap::kDefaultMask,
               std::uint32_t alphaMask = picta::ZoBitmap::kDefaultMask);
  // Null once the chain is gone.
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
