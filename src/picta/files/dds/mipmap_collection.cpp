/*
 * Owns a list of mipmap chains and fills it either with blank chains of one layout or from a file.
 * Create and Load clear the list first and clear it again on failure, so they leave a complete
 * result or nothing. Both add chains through Append, which takes ownership. Saving uses only the
 * first bitmap of the first chain.
 */
#include <picta/files/dds/mipmap_collection.h>

#include <new>

namespace picta {

std::int32_t ZoMipmapCollection::NumMipmaps() const {
  return static_cast<std::int32_t>(mipmaps_.size());
}

ZoMipmap* ZoMipmapCollection::Mipmap(std::int32_t index) const {
  if (index < 0 || index >= NumMipmaps()) return nullptr;
  return mipmaps_[static_cast<std::size_t>(index)].get();
}

// Ownership passes before the append is tried, so the caller must not delete mipmap afterwards,
// whatever happens.
void ZoMipmapCollection::Add(ZoMipmap* mipmap) { Append(std::unique_ptr<ZoMipmap>(mipmap)); }

bool ZoMipmapCollection::Append(std::unique_ptr<ZoMipmap> mipmap) {
  if (!mipmap) return false;
  try {
    mipmaps_.push_back(std::move(mipmap));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ZoMipmapCollection::Clear() { mipmaps_.clear(); }

ZoBitmap* ZoMipmapCollection::FirstBitmap() const {
  return mipmaps_.empty() ? nullptr : mipmaps_[0]->Bitmap();
}

bool ZoMipmapCollection::Create(std::int32_t numMipMaps, ZoBitmap::ZoPixelFormat format,
                                std::int32_t bitsPerPixel, std::int32_t width, std::int32_t height,
                                std::uint32_t redMask, std::uint32_t greenMask,
                                std::uint32_t blueMask, std::uint32_t alphaMask) {
  Clear();
  if (numMipMaps <= 0) return false;
  for (std::int32_t i = 0; i < numMipMaps; ++i) {
    std::unique_ptr<ZoMipmap> chain(new (std::nothrow) ZoMipmap);
    if (!chain ||
        !chain->Create(0, format, bitsPerPixel, width, height, redMask, greenMask, blueMask,
                       alphaMask) ||
        !Append(std::move(chain))) {
      Clear();
      return false;
    }
  }
  return true;
}

bool ZoMipmapCollection::Load(const char16_t* fileName) {
  Clear();
  const bool loaded = LoadByFirstFormat(
      fileName, [this](basalt::ZoMappedFile& file) { return LoadDDS(file); },
      [this, fileName] {
        // Index 0 is the chain just appended, since the list was cleared above. Its Load looks up
        // the format again and takes the one-image path.
        return Append(std::unique_ptr<ZoMipmap>(new (std::nothrow) ZoMipmap)) &&
               mipmaps_[0]->Load(fileName);
      });
  if (!loaded) Clear();
  return loaded;
}

bool ZoMipmapCollection::Save(const char16_t* fileName, ZoBitmap::ZoFileFormat format) const {
  if (format == ZoBitmap::FILE_FORMAT_UNKNOWN) format = ZoBitmap::FileFormat(fileName, 0);
  if (mipmaps_.empty()) return false;
  if (format == ZoBitmap::FILE_FORMAT_DDS) return SaveDDS(fileName);
  const ZoBitmap* first = FirstBitmap();
  // There is no quality parameter here, so 1.0 is passed.
  return HoldsOneImage(format) && first != nullptr && first->Save(fileName, 1.0f, format, true);
}

}  // namespace picta
