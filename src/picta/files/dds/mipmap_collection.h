// A typed list of mipmap chains: the faces of a cube map, the levels of a volume texture, or
// chains without a stated relation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <picta/files/dds/mipmap.h>

namespace picta {

class ZoMipmapCollection {
 public:
  enum ZoCollectionType : std::int32_t {
    COLLECTION_CUBE_FACES = 0,
    COLLECTION_VOLUME_LEVELS = 1,
    COLLECTION_GENERIC = 2,
    COLLECTION_UNKNOWN = 3,
  };

  ZoMipmapCollection() = default;
  ~ZoMipmapCollection() = default;
  ZoMipmapCollection(const ZoMipmapCollection&) = delete;
  ZoMipmapCollection& operator=(const ZoMipmapCollection&) = delete;

  // How the chains were last read from a DDS file; COLLECTION_UNKNOWN until then.
  ZoCollectionType Type() const { return type_; }
  std::int32_t NumMipmaps() const;
  // The chain, or null outside 0 to NumMipmaps() - 1; the collection keeps owning it.
  ZoMipmap* Mipmap(std::int32_t index) const;
  // Appends mipmap and takes it over: the collection deletes it (at once when memory runs
  // out). Null is ignored.
  void Add(ZoMipmap* mipmap);

  // numMipMaps full chains of that layout; false for a count of 0 or less. The type stays.
  bool Create(std::int32_t numMipMaps, ZoBitmap::ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  // By the first format of the name's extension: a DDS file sets the type and gives its
  // chains; other readable formats give one chain of one level. Empty after a failure.
  bool Load(const char16_t* fileName);
  // Saves the first bitmap; collections are never written as DDS.
  bool Save(const char16_t* fileName, ZoBitmap::ZoFileFormat format) const;

  // DDS files (files/dds_*.cpp). LoadDDS sets the type, appends the file's chains and tells
  // whether the first of them has a level 0; SaveDDS is always false.
  bool LoadDDS(basalt::ZoMappedFile& file);
  bool SaveDDS(const char16_t* fileName) const;

  // Deletes every chain; the type stays.
  void Clear();
  // Level 0 of chain 0, or null.
  ZoBitmap* FirstBitmap() const;

 private:
  // Appends and takes over mipmap; false (mipmap deleted) for null or when memory runs out.
  bool Append(std::unique_ptr<ZoMipmap> mipmap);

  ZoCollectionType type_ = COLLECTION_UNKNOWN;
  std::vector<std::unique_ptr<ZoMipmap>> mipmaps_;
};

}  // namespace picta
