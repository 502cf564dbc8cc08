/// @file
/// A typed list of mipmap chains: the faces of a cube map, the levels of a volume texture, or
/// chains without a stated relation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <picta/files/dds/mipmap.h>

namespace picta {

/// A list of mipmap chains that the collection owns, with what they are to each other. Not safe
/// to use from two threads at once.
class ZoMipmapCollection {
 public:
  /// What the chains of a collection are.
  enum ZoCollectionType : std::int32_t {
    /// The faces of a cube map, a chain per face the file holds, in the order +X, -X, +Y, -Y,
    /// +Z, -Z.
    COLLECTION_CUBE_FACES = 0,
    /// A volume texture: a "chain" per mip level, holding that level's depth slices in order.
    COLLECTION_VOLUME_LEVELS = 1,
    /// Chains without a stated relation.
    COLLECTION_GENERIC = 2,
    /// Not read from a DDS file yet.
    COLLECTION_UNKNOWN = 3,
  };

  /// An empty collection of type COLLECTION_UNKNOWN.
  ZoMipmapCollection() = default;
  /// Deletes every chain.
  ~ZoMipmapCollection() = default;
  ZoMipmapCollection(const ZoMipmapCollection&) = delete;
  ZoMipmapCollection& operator=(const ZoMipmapCollection&) = delete;

  /// How the chains were last read from a DDS file; COLLECTION_UNKNOWN until then.
  ZoCollectionType Type() const { return type_; }
  /// The number of chains.
  std::int32_t NumMipmaps() const;
  /// The chain, or null outside 0 to NumMipmaps() - 1; the collection keeps owning it.
  ZoMipmap* Mipmap(std::int32_t index) const;
  /// Appends mipmap and takes it over: the collection deletes it (at once when memory runs
  /// out). Null is ignored.
  void Add(ZoMipmap* mipmap);

  /// Replaces the chains with numMipMaps full chains of that layout, each as
  /// ZoMipmap::Create(0, ...) builds it. False, with the collection empty, for a count of 0 or
  /// less or when memory runs out. The type stays.
  bool Create(std::int32_t numMipMaps, ZoBitmap::ZoPixelFormat format, std::int32_t bitsPerPixel,
              std::int32_t width, std::int32_t height, std::uint32_t redMask,
              std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
  /// Replaces the chains by the file's. By the first format of the name's extension: a DDS file
  /// sets the type and gives its chains (one per face of a cube map, one per mip level of a
  /// volume); TGA, BMP, JPEG, PNG and OpenEXR files give one chain of one level. False, with
  /// the collection empty, when the file cannot be read.
  bool Load(const char16_t* fileName);
  /// Saves level 0 of the first chain in format (FILE_FORMAT_UNKNOWN: the first format of the
  /// name's extension) at quality 1, EXIF preserved. Only TGA, BMP, JPEG, PNG and OpenEXR are
  /// written: collections are never written as DDS. False for an empty collection, another
  /// format or a failed write.
  bool Save(const char16_t* fileName, ZoBitmap::ZoFileFormat format) const;

  /// Sets the type from a DDS file in memory and appends its chains; true when the first of
  /// them has a level 0. The library's loaders call it; a caller loads through Load.
  bool LoadDDS(basalt::ZoMappedFile& file);
  /// Always false: collections are not written as DDS.
  bool SaveDDS(const char16_t* fileName) const;

  /// Deletes every chain; the type stays.
  void Clear();
  /// Level 0 of chain 0, or null.
  ZoBitmap* FirstBitmap() const;

 private:
  // Appends and takes over mipmap; false (mipmap deleted) for null or when memory runs out.
  bool Append(std::unique_ptr<ZoMipmap> mipmap);

  ZoCollectionType type_ = COLLECTION_UNKNOWN;
  std::vector<std::unique_ptr<ZoMipmap>> mipmaps_;
};

}  // namespace picta
