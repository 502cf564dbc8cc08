/*
 * Builds, loads, converts and saves a mipmap chain held as a vector of owned bitmaps. Level 0 is
 * the source of the rest: operations that change its size drop the lower levels first and resample
 * them again, each from the one above. New levels enter through AddBitmap, which refuses null, so
 * the other methods dereference entries without checking. Loading clears the chain, picks a reader
 * by file format and clears again on failure, while saving writes either the whole chain as DDS or
 * level 0 alone.
 */
#include <picta/files/dds/mipmap.h>

#include <algorithm>
#include <bit>
#include <new>

#include <picta/core/memory_mapped_file.h>
#include <picta/files/dds/dds.h>

namespace picta {

// DDS is left out because it can hold many levels; Save therefore tests for it separately.
bool HoldsOneImage(ZoBitmap::ZoFileFormat format) {
  switch (format) {
    case ZoBitmap::FILE_FORMAT_TGA:
    case ZoBitmap::FILE_FORMAT_BMP:
    case ZoBitmap::FILE_FORMAT_JPG:
    case ZoBitmap::FILE_FORMAT_PNG:
    case ZoBitmap::FILE_FORMAT_EXR:
      return true;
    default:
      return false;
  }
}

bool LoadByFirstFormat(const char16_t* fileName,
                       const std::function<bool(basalt::ZoMappedFile&)>& readDds,
                       const std::function<bool()>& readOne) {
  try {
    const ZoBitmap::ZoFileFormat format = ZoBitmap::FileFormat(fileName, 0);
    if (format == ZoBitmap::FILE_FORMAT_DDS) {
      // The file object lives only for this call, so readDds must not keep a reference to it.
      basalt::ZoMemoryMappedFile file(fileName);
      return file.IsOpen() && readDds(file);
    }
    return HoldsOneImage(format) && readOne();
  } catch (...) {
    return false;
  }
}

// The result of Create is dropped here; a caller learns of a failure from NumBitmaps() being 0.
ZoMipmap::ZoMipmap(const ZoBitmap& bitmap, std::int32_t minSize) { Create(bitmap, minSize); }

std::int32_t ZoMipmap::NumBitmaps() const { return static_cast<std::int32_t>(levels_.size()); }

// The pointer stays good while levels are appended, since the vector moves only the owning
// pointers. It dangles once that level is deleted, as by DestroyChildren or Load.
ZoBitmap* ZoMipmap::Bitmap(std::int32_t index) const {
  if (index < 0 || index >= NumBitmaps()) return nullptr;
  return levels_[static_cast<std::size_t>(index)].get();
}

ZoBitmap* ZoMipmap::Bitmap() const { return Bitmap(0); }

void ZoMipmap::DeleteLevels() { levels_.clear(); }

ZoBitmap* ZoMipmap::AddBitmap(std::unique_ptr<ZoBitmap> level) {
  if (!level) return nullptr;
  try {
    // If the vector cannot grow, level still owns the bitmap and deletes it on return, and the
    // chain is unchanged.
    levels_.push_back(std::move(level));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return levels_.back().get();
}

bool ZoMipmap::Create(std::int32_t numBitmaps, ZoBitmap::ZoPixelFormat format,
                      std::int32_t bitsPerPixel, std::int32_t width, std::int32_t height,
                      std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                      std::uint32_t alphaMask) {
  DeleteLevels();
  if (numBitmaps < 0) return false;
  if (numBitmaps == 0) {
    // One level per halving of the long side until it is 1 or less.
    const std::int32_t longest = std::max(width, height);
    // bit_width counts the halvings plus the top: 10 gives 4 levels, with long sides 10, 5, 2 and
    // 1. Sides of 1 or less skip the cast, which would turn a negative size into a huge count.
    numBitmaps = longest > 1 ? std::bit_width(static_cast<std::uint32_t>(longest)) : 1;
  }
  // A DXT level holds whole blocks, down to one block for the levels smaller than a block,
  // with the sizes a DDS reader gives them: level 0 rounded up, each further level halved from
  // it and rounded up.
  const bool blocks =
      format >= ZoBitmap::PIXEL_FORMAT_DXT1 && format <= ZoBitmap::PIXEL_FORMAT_DXT5;
  // Rounding before halving matters. A width of 9 becomes 12, so level 1 is 6 rounded up to 8;
  // halving 9 itself would give 4, and FollowsChain would refuse the chain on saving.
  const std::int64_t top_width = blocks ? WholeBlocks(width) : width;
  const std::int64_t top_height = blocks ? WholeBlocks(height) : height;
  for (std::int32_t i = 0; i < numBitmaps; ++i) {
    std::unique_ptr<ZoBitmap> level(new (std::nothrow) ZoBitmap);
    if (!level) return false;
    const auto index = static_cast<std::uint32_t>(i);
    std::int64_t level_width = MipLevelSize(top_width, index);
    std::int64_t level_height = MipLevelSize(top_height, index);
    if (blocks) {
      level_width = WholeBlocks(level_width);
      level_height = WholeBlocks(level_height);
    }
    // Rounding up to a block can pass the 32-bit limit: 2147483647 becomes 2147483648. Such a
    // level is added without pixels, so that index i still means mip level i.
    if (level_width <= INT32_MAX && level_height <= INT32_MAX) {
      level->Create(format, bitsPerPixel, static_cast<std::int32_t>(level_width),
                    static_cast<std::int32_t>(level_height), redMask, greenMask, blueMask,
                    alphaMask, true);
    }
    if (AddBitmap(std::move(level)) == nullptr) return false;
  }
  return true;
}

bool ZoMipmap::Create(const ZoBitmap& bitmap, std::int32_t minSize) {
  // Copied before the levels go: bitmap may be one of them.
  std::unique_ptr<ZoBitmap> top(bitmap.Clone());
  // A copy of an invalid bitmap is accepted as it is; only a valid source with an invalid copy
  // counts as a failure.
  const bool copied = top && (!bitmap.IsValid() || top->IsValid());
  DeleteLevels();
  if (!copied || AddBitmap(std::move(top)) == nullptr) {
    DeleteLevels();
    return false;
  }
  // A negative minSize asks for level 0 alone. A chain that ends early in CreateMipmaps still
  // counts as success.
  if (minSize >= 0) CreateMipmaps(minSize);
  return true;
}

void ZoMipmap::CreateMipmaps(std::int32_t minSize) {
  DestroyChildren();
  if (levels_.empty()) return;
  // Below 1 the count would not end, or reach a 0 x 0 level.
  minSize = std::max(minSize, 1);
  std::int32_t longest = std::max(levels_[0]->Width, levels_[0]->Height);
  std::int32_t count = 1;
  // With a long side of 100 and minSize 30 the loop passes 100 and 50 and stops at 25, giving 3
  // levels. The last is then held at 30 by the max below.
  for (; longest > minSize; longest >>= 1) ++count;
  for (std::int32_t i = 1; i < count; ++i) {
    // The reference survives the append at the end of this pass, because the bitmap itself does
    // not move. The copy is resized, so the level above keeps its pixels.
    const ZoBitmap& previous = *levels_.back();
    std::unique_ptr<ZoBitmap> next(previous.Clone());
    if (!next || !next->IsValid() ||
        !next->Resize(std::max(previous.Width >> 1, minSize),
                      std::max(previous.Height >> 1, minSize), true) ||
        AddBitmap(std::move(next)) == nullptr) {
      return;
    }
  }
}

void ZoMipmap::DestroyChildren() {
  // The test also guards the empty chain, where resize(1) would add a null level.
  if (levels_.size() > 1) levels_.resize(1);
}

bool ZoMipmap::Resize(std::int32_t width, std::int32_t height, bool filtered,
                      std::int32_t minSize) {
  if (levels_.empty()) return false;
  // Noted before the levels go, since afterwards nothing tells whether the chain had any to
  // rebuild.
  const bool had_children = levels_.size() > 1;
  DestroyChildren();
  levels_[0]->Resize(width, height, filtered);
  if (had_children) CreateMipmaps(minSize);
  return true;
}

bool ZoMipmap::Convert(ZoBitmap::ZoConversionQuality quality, ZoBitmap::ZoPixelFormat pixelFormat,
                       std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                       std::uint32_t blueMask, std::uint32_t alphaMask) {
  bool all = true;
  for (const auto& level : levels_) {
    // Convert stands left of && so that it runs for each level even after all has become false.
    all = level->Convert(quality, pixelFormat, bitsPerPixel, redMask, greenMask, blueMask,
                         alphaMask) &&
          all;
  }
  return all;
}

bool ZoMipmap::Load(const char16_t* fileName) {
  // LoadDDS appends to the chain, so old levels would otherwise stay in front of the new ones.
  DeleteLevels();
  const bool loaded = LoadByFirstFormat(
      fileName, [this](basalt::ZoMappedFile& file) { return LoadDDS(file); },
      [this, fileName] {
        ZoBitmap* level = AddBitmap(std::unique_ptr<ZoBitmap>(new (std::nothrow) ZoBitmap));
        return level != nullptr && level->Load(fileName, false);
      });
  // A one-image load adds its level before reading into it, so a failed read leaves an empty
  // bitmap to remove.
  if (!loaded) DeleteLevels();
  return loaded;
}

bool ZoMipmap::Save(const char16_t* fileName, float quality, ZoBitmap::ZoFileFormat format) const {
  if (format == ZoBitmap::FILE_FORMAT_UNKNOWN) format = ZoBitmap::FileFormat(fileName, 0);
  if (levels_.empty()) return false;
  // A DDS chain of one level goes through ZoBitmap::Save below. For one-image formats the lower
  // levels are left out, and the result tells only whether level 0 was saved.
  if (format == ZoBitmap::FILE_FORMAT_DDS && levels_.size() > 1) return SaveDDS(fileName);
  return (format == ZoBitmap::FILE_FORMAT_DDS || HoldsOneImage(format)) &&
         levels_[0]->Save(fileName, quality, format, true);
}

}  // namespace picta
