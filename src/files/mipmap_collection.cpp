/*
 * Keeps an ordered list of mipmap chains, which it owns, and creates, loads and saves them
 * together. Create and Load first drop the old contents and clear the list again when a step
 * reports failure, so no partial result is left. DDS is handed to LoadDDS and SaveDDS for the
 * whole collection. The other accepted formats go through a single bitmap: loading makes one
 * chain, and saving writes the first chain's bitmap alone.
 */
#include "files/mipmap_collection.h"

#include <new>

#include "core/memory_mapped_file.h"

namespace picta {

std::int32_t ZoMipmapCollection::NumMipmaps() const {
  return static_cast<std::int32_t>(mipmaps_.size());
}

// The collection keeps ownership of the returned chain, so the pointer is good only until the
// chain is removed, as Clear does.
ZoMipmap* ZoMipmapCollection::Mipmap(std::int32_t index) const {
  if (index < 0 || index >= NumMipmaps()) return nullptr;
  return mipmaps_[static_cast<std::size_t>(index)].get();
}

// Takes ownership of the raw pointer in every case: if the append fails, the chain is deleted and
// the caller is not told.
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
                                std::int32_t bitsPerPixel, std::int32_t width,
                                std::int32_t height, std::uint32_t redMask,
                                std::uint32_t greenMask, std::uint32_t blueMask,
                                std::uint32_t alphaMask) {
  Clear();
  if (numMipMaps <= 0) return false;
  // numMipMaps counts chains, not levels: each pass builds a separate chain from the same
  // arguments.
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
  bool loaded = false;
  try {
    switch (ZoBitmap::FileFormat(fileName, 0)) {
      case ZoBitmap::FILE_FORMAT_DDS: {
        basalt::ZoMemoryMappedFile file(fileName);
        loaded = file.IsOpen() && LoadDDS(file);
        break;
      }
      case ZoBitmap::FILE_FORMAT_TGA:
      case ZoBitmap::FILE_FORMAT_BMP:
      case ZoBitmap::FILE_FORMAT_JPG:
      case ZoBitmap::FILE_FORMAT_PNG:
      case ZoBitmap::FILE_FORMAT_EXR: {
        // The append must come first, because it makes element 0 exist. A failed allocation gives
        // a null chain, which Append refuses, and the load is then skipped.
        loaded = Append(std::unique_ptr<ZoMipmap>(new (std::nothrow) ZoMipmap)) &&
                 mipmaps_[0]->Load(fileName);
        break;
      }
      default:
        break;
    }
  } catch (...) {
    loaded = false;
  }
  // Exceptions caught above end here too, so a chain that was appended but failed to load is
  // removed.
  if (!loaded) Clear();
  return loaded;
}

bool ZoMipmapCollection::Save(const char16_t* fileName, ZoBitmap::ZoFileFormat format) const {
  // An unknown format is worked out from the file name; a format given by the caller takes
  // precedence over the extension.
  if (format == ZoBitmap::FILE_FORMAT_UNKNOWN) format = ZoBitmap::FileFormat(fileName, 0);
  if (mipmaps_.empty()) return false;
  switch (format) {
    case ZoBitmap::FILE_FORMAT_DDS:
      return SaveDDS(fileName);
    case ZoBitmap::FILE_FORMAT_TGA:
    case ZoBitmap::FILE_FORMAT_BMP:
    case ZoBitmap::FILE_FORMAT_JPG:
    case ZoBitmap::FILE_FORMAT_PNG:
    case ZoBitmap::FILE_FORMAT_EXR: {
      const ZoBitmap* first = FirstBitmap();
      // A first chain without a bitmap makes the save fail instead of dereferencing null.
      return first != nullptr && first->Save(fileName, 1.0f, format, true);
    }
    default:
      return false;
  }
}

}  // namespace picta
