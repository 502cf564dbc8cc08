/*
 * Translates between the block at the front of a DDS file, a magic word followed by 32-bit fields,
 * and a ZoDdsHeader. The reader and the writer go through the fields in the same order, so a
 * change to one needs the same change in the other. Reserved words are skipped on reading and
 * written as zeros. Two helpers derive the number of levels and the DXT code.
 */
#include <array>

#include "core/mapped_file.h"
#include "files/byte_reader.h"
#include "files/byte_writer.h"
#include "files/dds.h"
#include "files/mapped_file_bytes.h"

namespace picta {
namespace {

// Offsets from the start of the header (after the magic).
constexpr std::uint64_t kReservedOffset = 28;
constexpr std::uint64_t kPixelFormatOffset = 72;
constexpr std::uint64_t kHeaderBytes = 124;

}  // namespace

std::optional<ZoDdsHeader> ReadDdsHeader(basalt::ZoMappedFile& file) {
  std::array<std::uint8_t, ZoDdsHeader::kFileHeaderBytes> bytes;
  if (!ReadBytes(file, bytes.data(), bytes.size())) return std::nullopt;
  ByteReader r(bytes);
  if (r.U32() != ZoDdsHeader::kMagic) return std::nullopt;
  ZoDdsHeader h;
  h.Size = r.U32();
  h.Flags = r.U32();
  h.Height = r.U32();
  h.Width = r.U32();
  h.PitchOrLinearSize = r.U32();
  h.Depth = r.U32();
  h.MipMapCount = r.U32();
  // The seven fields above end at offset 28, so skipping 44 bytes reaches the pixel format at 72.
  r.Skip(kPixelFormatOffset - kReservedOffset);
  h.PixelFormatSize = r.U32();
  h.PixelFormatFlags = r.U32();
  h.FourCC = r.U32();
  h.RGBBitCount = r.U32();
  h.RedMask = r.U32();
  h.GreenMask = r.U32();
  h.BlueMask = r.U32();
  h.AlphaMask = r.U32();
  h.Caps = r.U32();
  h.Caps2 = r.U32();
  // The reader's state is checked once, after all the fields, and a header with an empty side is
  // refused.
  if (!r.Ok() || h.Width == 0 || h.Height == 0) return std::nullopt;
  return h;
}

std::vector<std::uint8_t> DdsHeaderBytes(const ZoDdsHeader& h) {
  ByteWriter w;
  w.U32(ZoDdsHeader::kMagic);
  w.U32(h.Size);
  w.U32(h.Flags);
  w.U32(h.Height);
  w.U32(h.Width);
  w.U32(h.PitchOrLinearSize);
  w.U32(h.Depth);
  w.U32(h.MipMapCount);
  w.Zeros(kPixelFormatOffset - kReservedOffset);
  w.U32(h.PixelFormatSize);
  w.U32(h.PixelFormatFlags);
  w.U32(h.FourCC);
  w.U32(h.RGBBitCount);
  w.U32(h.RedMask);
  w.U32(h.GreenMask);
  w.U32(h.BlueMask);
  w.U32(h.AlphaMask);
  w.U32(h.Caps);
  w.U32(h.Caps2);
  // Pads to 128 bytes including the magic: 116 are written by now, so 12 zeros follow.
  w.Zeros(4 + kHeaderBytes - w.Data().size());
  return w.Data();
}

std::uint32_t DdsLevelCount(const ZoDdsHeader& h) {
  if ((h.Flags & ZoDdsHeader::kFlagMipMapCount) == 0 || (h.Caps & ZoDdsHeader::kCapsMipMap) == 0) {
    return 1;
  }
  // The stored count is used only when both the flag and the capability bit are set. Even then a
  // count of 0 becomes 1 and a huge one is cut to kMaxLevels.
  return std::clamp<std::uint32_t>(h.MipMapCount, 1, ZoDdsHeader::kMaxLevels);
}

std::uint32_t DxtFourCC(std::int32_t index) {
  // The constant is "DXT0" in little-endian order, with the digit in the top byte, so index 0
  // gives "DXT1" and index 4 gives "DXT5".
  return 0x30545844u + (static_cast<std::uint32_t>(index + 1) << 24);
}

}  // namespace picta
