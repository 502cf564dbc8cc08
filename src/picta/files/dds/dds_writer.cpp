// DDS files from a bitmap or a mipmap chain, pixels written as stored.
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <picta/files/dds/dds.h>
#include <picta/files/dds/mipmap.h>
#include <picta/files/dds/mipmap_collection.h>
#include <picta/core/file_replacement.h>

namespace picta {
namespace {

using H = ZoDdsHeader;

// The header of a one-level file; empty for a layout this writer does not store, or sizes
// that its 32-bit fields cannot hold.
std::optional<ZoDdsHeader> SingleLevelHeader(const ZoBitmap& b) {
  if (!b.IsValid()) return std::nullopt;
  const ZoBitmap::ZoPixelFormatDescriptor& d = b.PixelFormatDescriptor;
  H h;
  h.Height = static_cast<std::uint32_t>(b.Height);
  h.Width = static_cast<std::uint32_t>(b.Width);
  // These values describe a single level. ZoMipmap::SaveDDS overwrites MipMapCount and Caps when
  // it writes a chain.
  h.MipMapCount = 1;
  h.Caps = H::kCapsTexture;
  const std::uint32_t premultiplied = b.UsesPremultipliedAlpha ? H::kPremultipliedAlpha : 0;
  const std::int32_t bits = d.BitsPerPixel;
  std::int64_t size = 0;
  if (d.Format == ZoBitmap::PIXEL_FORMAT_RGBA && (bits == 16 || bits == 24 || bits == 32)) {
    h.Flags = H::kFlagsUncompressed;
    // Rows are stored here, so the field holds the bytes of one row; the DXT branch below puts the
    // size of the whole level there instead.
    size = b.NumPixelBytes(-1, 1, -1);
    // ReadDDSSurface takes the alpha mask as 0 unless kAlphaPixels is set, so the flag has to
    // follow the mask. DXT has no mask to go by and uses UsesAlpha.
    h.PixelFormatFlags = H::kRGB | (d.AlphaMask != 0 ? H::kAlphaPixels : 0) | premultiplied;
    h.RGBBitCount = static_cast<std::uint32_t>(bits);
    h.RedMask = d.RedMask;
    h.GreenMask = d.GreenMask;
    h.BlueMask = d.BlueMask;
    h.AlphaMask = d.AlphaMask;
  } else if (d.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR && (bits == 64 || bits == 128)) {
    h.Flags = H::kFlagsUncompressed;
    size = b.NumPixelBytes(-1, 1, -1);
    // kRGB must stay out: the reader tests it before kFourCC and would take float pixels for an
    // integer layout.
    h.PixelFormatFlags = H::kAlphaPixels | H::kFourCC | premultiplied;
    h.FourCC = bits == 64 ? H::kFourCCHalfFloat : H::kFourCCFloat;
  } else if (b.IsCompressed()) {
    h.Flags = H::kFlagsCompressed;
    size = b.NumPixelBytes();
    h.PixelFormatFlags = H::kFourCC | (b.UsesAlpha ? H::kAlphaPixels : 0) | premultiplied;
    // The offset from DXT1 picks the digit in the top byte: offset 0 gives 0x31545844 and offset 4
    // gives 0x35545844. The reader runs the same mapping backwards.
    h.FourCC = DxtFourCC(d.Format - ZoBitmap::PIXEL_FORMAT_DXT1);
  } else {
    return std::nullopt;
  }
  // A 65536 x 65536 DXT5 level takes 2^32 bytes, one more than the field can hold, and is refused
  // rather than cut to 0.
  if (size < 0 || size > INT64_C(0xFFFFFFFF)) return std::nullopt;
  h.PitchOrLinearSize = static_cast<std::uint32_t>(size);
  return h;
}

// In the float layouts the four masks are channel positions from 0 to 3, not bit masks.
bool DefaultChannelOrder(const ZoBitmap::ZoPixelFormatDescriptor& d) {
  return d.RedMask == 0 && d.GreenMask == 1 && d.BlueMask == 2 && d.AlphaMask == 3;
}

// The level's pixels as stored, except that float channels go red first, as the FourCC says.
bool WriteLevel(basalt::ZoFileReplacement& file, const ZoBitmap& b) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = b.PixelFormatDescriptor;
  // Integer layouts carry their masks in the header and DXT blocks have a fixed layout, so only
  // float pixels can need reordering.
  if (d.Format != ZoBitmap::PIXEL_FORMAT_RGBA_HDR || DefaultChannelOrder(d)) {
    return file.Write(b.Pixels, static_cast<std::size_t>(b.NumPixelBytes()));
  }
  // Four channels share the pixel, so bits / 8 / 4 is the bytes of one channel: 2 for 64 bits, 4
  // for 128.
  const std::size_t component = static_cast<std::size_t>(d.BitsPerPixel) / 32;
  const std::size_t row_bytes = static_cast<std::size_t>(b.NumPixelBytes(-1, 1, -1));
  const std::uint32_t order[4] = {d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask};
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[row_bytes]);
  if (!row) return false;
  for (std::int32_t y = 0; y < b.Height; ++y) {
    const std::uint8_t* source = b.PixelAddress(0, y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(b.Width); ++x) {
      for (std::size_t k = 0; k < 4; ++k) {
        // Output channel k comes from position order[k]. With blue stored first, order is {2, 1,
        // 0, 3}, so red is fetched from the third place and written to the first.
        std::memcpy(row.get() + (4 * x + k) * component, source + (4 * x + order[k]) * component,
                    component);
      }
    }
    if (!file.Write(row.get(), row_bytes)) return false;
  }
  return true;
}

// Whether a reader of a chain that starts with top finds level at its place: the same layout,
// and the size that the reader gives that level.
bool FollowsChain(const ZoBitmap& level, const ZoBitmap& top, std::uint32_t index) {
  const ZoBitmap::ZoPixelFormatDescriptor& a = level.PixelFormatDescriptor;
  const ZoBitmap::ZoPixelFormatDescriptor& b = top.PixelFormatDescriptor;
  // Sizes are derived from the top level, never from the previous one, as the reader does. For a
  // 12 x 8 DXT top, level 1 is 6 x 4 rounded up to 8 x 4, and level 2 is 3 x 2 rounded up to 4 x
  // 4.
  std::int64_t width = MipLevelSize(top.Width, index);
  std::int64_t height = MipLevelSize(top.Height, index);
  if (top.IsCompressed()) {
    width = WholeBlocks(width);
    height = WholeBlocks(height);
  }
  // One header describes all levels, so a differing format or mask could not be recorded. The
  // validity test matters because a chain may hold levels whose creation failed.
  return level.IsValid() && a.Format == b.Format && a.BitsPerPixel == b.BitsPerPixel &&
         a.RedMask == b.RedMask && a.GreenMask == b.GreenMask && a.BlueMask == b.BlueMask &&
         a.AlphaMask == b.AlphaMask && level.Width == width && level.Height == height;
}

// Opens the new file and writes the magic and the header.
bool StartFile(basalt::ZoFileReplacement& file, const ZoDdsHeader& header) {
  const std::vector<std::uint8_t> bytes = DdsHeaderBytes(header);
  return file.Open() && file.Write(bytes.data(), bytes.size());
}

}  // namespace

bool ZoBitmap::SaveDDS(const char16_t* fileName) const {
  const auto header = SingleLevelHeader(*this);
  basalt::ZoFileReplacement file(fileName);
  // The chain of && keeps the order: a refused layout opens no file, and Commit is reached only
  // after header and pixels are written.
  return header && StartFile(file, *header) && WriteLevel(file, *this) && file.Commit(false);
}

bool ZoMipmap::SaveDDS(const char16_t* fileName) const {
  if (levels_.empty()) return false;
  const ZoBitmap& top = *levels_[0];
  auto header = SingleLevelHeader(top);
  if (!header) return false;
  // Every level is checked before the file is opened, so a chain that does not fit is refused
  // without touching the disk.
  for (std::size_t i = 1; i < levels_.size(); ++i) {
    if (!FollowsChain(*levels_[i], top, static_cast<std::uint32_t>(i))) return false;
  }
  header->MipMapCount = static_cast<std::uint32_t>(levels_.size());
  header->Caps = H::kCapsMipMapChain;
  basalt::ZoFileReplacement file(fileName);
  if (!StartFile(file, *header)) return false;
  // Levels follow each other without gaps, largest first; the reader finds each one only by having
  // consumed those before it.
  for (const auto& level : levels_) {
    if (!WriteLevel(file, *level)) return false;
  }
  return file.Commit(false);
}

// Collections can be read from DDS but not written; the name is ignored.
bool ZoMipmapCollection::SaveDDS(const char16_t*) const { return false; }

}  // namespace picta
