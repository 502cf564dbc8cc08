// DDS files into a bitmap, a mipmap chain or a collection of chains. Each reader stops at the
// first surface it cannot read, so that nothing after it is taken from the wrong place.
#include <memory>
#include <new>

#include <picta/core/mapped_file.h>
#include <picta/files/dds/dds.h>
#include <picta/files/dds/mipmap.h>
#include <picta/files/dds/mipmap_collection.h>

namespace picta {
namespace {

std::unique_ptr<ZoBitmap> ReadLevel(std::uint32_t level, const ZoDdsHeader& h,
                                    basalt::ZoMappedFile& file) {
  std::unique_ptr<ZoBitmap> bitmap(new (std::nothrow) ZoBitmap);
  if (!bitmap || !bitmap->ReadDDSSurface(level, h, file)) return nullptr;
  return bitmap;
}

// Appends up to `levels` levels to chain; the number appended.
std::uint32_t ReadChain(ZoMipmap& chain, const ZoDdsHeader& h, basalt::ZoMappedFile& file,
                        std::uint32_t levels) {
  for (std::uint32_t level = 0; level < levels; ++level) {
    if (chain.AddBitmap(ReadLevel(level, h, file)) == nullptr) return level;
  }
  return levels;
}

std::uint32_t NumSlices(const ZoDdsHeader& h, std::uint32_t level) {
  return static_cast<std::uint32_t>(MipLevelSize(h.Depth, level));
}

// Reads the slices of one volume level in order and hands each to take(slice, index), which
// tells whether to go on; false when one could not be read or taken.
template <class Take>
bool ReadSlices(const ZoDdsHeader& h, basalt::ZoMappedFile& file, std::uint32_t level, Take take) {
  const std::uint32_t slices = NumSlices(h, level);
  for (std::uint32_t s = 0; s < slices; ++s) {
    std::unique_ptr<ZoBitmap> slice = ReadLevel(level, h, file);
    if (!slice || !take(std::move(slice), s)) return false;
  }
  return true;
}

}  // namespace

bool ZoBitmap::LoadDDS(basalt::ZoMappedFile& file, bool) {
  Destroy();
  const auto header = ReadDdsHeader(file);
  return header && ReadDDSSurface(0, *header, file);
}

bool ZoMipmap::LoadDDS(basalt::ZoMappedFile& file) {
  const auto header = ReadDdsHeader(file);
  if (!header) return false;
  const std::uint32_t levels = DdsLevelCount(*header);
  if (!header->IsVolume()) return ReadChain(*this, *header, file, levels) > 0;
  if (header->Depth > ZoDdsHeader::kMaxDepth) return false;
  // A volume stores all slices of a level together: the chain takes the first of each level.
  const std::int32_t before = NumBitmaps();
  for (std::uint32_t level = 0; level < levels; ++level) {
    const bool complete =
        ReadSlices(*header, file, level, [this](std::unique_ptr<ZoBitmap> slice, std::uint32_t s) {
          return s != 0 || AddBitmap(std::move(slice)) != nullptr;
        });
    if (!complete) break;
  }
  return NumBitmaps() > before;
}

bool ZoMipmapCollection::LoadDDS(basalt::ZoMappedFile& file) {
  const auto header = ReadDdsHeader(file);
  if (!header) return false;
  const ZoDdsHeader& h = *header;
  const std::uint32_t levels = DdsLevelCount(h);
  const std::size_t before = mipmaps_.size();
  // A chain read from the file joins the collection only when it holds a level.
  const auto keep = [this](std::unique_ptr<ZoMipmap>& chain) {
    if (chain->NumBitmaps() > 0) Append(std::move(chain));
  };
  if (h.IsCubeMap()) {
    type_ = COLLECTION_CUBE_FACES;
    for (std::uint32_t face : ZoDdsHeader::kCaps2Faces) {
      if ((h.Caps2 & face) == 0) continue;
      std::unique_ptr<ZoMipmap> chain(new (std::nothrow) ZoMipmap);
      if (!chain) break;
      const std::uint32_t read = ReadChain(*chain, h, file, levels);
      keep(chain);
      if (read < levels) break;
    }
  } else if (h.IsVolume()) {
    type_ = COLLECTION_VOLUME_LEVELS;
    if (h.Depth > ZoDdsHeader::kMaxDepth) return false;
    for (std::uint32_t level = 0; level < levels; ++level) {
      std::unique_ptr<ZoMipmap> chain(new (std::nothrow) ZoMipmap);
      if (!chain) break;
      const bool complete =
          ReadSlices(h, file, level, [&](std::unique_ptr<ZoBitmap> slice, std::uint32_t) {
            return chain->AddBitmap(std::move(slice)) != nullptr;
          });
      keep(chain);
      if (!complete) break;
    }
  } else {
    type_ = COLLECTION_GENERIC;
    std::unique_ptr<ZoMipmap> chain(new (std::nothrow) ZoMipmap);
    if (chain) {
      ReadChain(*chain, h, file, levels);
      keep(chain);
    }
  }
  return mipmaps_.size() > before;
}

}  // namespace picta
