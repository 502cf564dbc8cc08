// DDS files: the header fields and flag values, and the layout rules that the readers and
// writers share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace basalt {
class ZoMappedFile;
}

namespace picta {

struct ZoDdsHeader {
  std::uint32_t Size = 124;
  std::uint32_t Flags = 0;
  std::uint32_t Height = 0;
  std::uint32_t Width = 0;
  std::uint32_t PitchOrLinearSize = 0;
  std::uint32_t Depth = 0;
  std::uint32_t MipMapCount = 0;
  std::uint32_t PixelFormatSize = 32;
  std::uint32_t PixelFormatFlags = 0;
  std::uint32_t FourCC = 0;
  std::uint32_t RGBBitCount = 0;
  std::uint32_t RedMask = 0;
  std::uint32_t GreenMask = 0;
  std::uint32_t BlueMask = 0;
  std::uint32_t AlphaMask = 0;
  std::uint32_t Caps = 0;
  std::uint32_t Caps2 = 0;

  // "DDS " read as a little-endian u32.
  static constexpr std::uint32_t kMagic = 0x20534444;
  // The magic and the header.
  static constexpr std::uint64_t kFileHeaderBytes = 128;

  static constexpr std::uint32_t kFlagPitch = 0x8;
  static constexpr std::uint32_t kFlagMipMapCount = 0x20000;
  static constexpr std::uint32_t kFlagLinearSize = 0x80000;
  static constexpr std::uint32_t kFlagDepth = 0x800000;
  // CAPS, HEIGHT, WIDTH, PITCH, PIXELFORMAT and MIPMAPCOUNT.
  static constexpr std::uint32_t kFlagsUncompressed = 0x2100F;
  // CAPS, HEIGHT, WIDTH, PIXELFORMAT, MIPMAPCOUNT and LINEARSIZE.
  static constexpr std::uint32_t kFlagsCompressed = 0xA1007;

  static constexpr std::uint32_t kAlphaPixels = 0x1;
  static constexpr std::uint32_t kFourCC = 0x4;
  static constexpr std::uint32_t kRGB = 0x40;
  static constexpr std::uint32_t kPremultipliedAlpha = 0x8000;

  static constexpr std::uint32_t kCapsTexture = 0x1000;
  static constexpr std::uint32_t kCapsMipMap = 0x400000;
  // COMPLEX, TEXTURE and MIPMAP.
  static constexpr std::uint32_t kCapsMipMapChain = 0x401008;

  static constexpr std::uint32_t kCaps2CubeMap = 0x200;
  // +X, -X, +Y, -Y, +Z, -Z: the order in which a cube map stores its faces.
  static constexpr std::uint32_t kCaps2Faces[6] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
  static constexpr std::uint32_t kCaps2Volume = 0x200000;

  static constexpr std::uint32_t kFourCCHalfFloat = 113;
  static constexpr std::uint32_t kFourCCFloat = 116;

  // Each level is a bitmap of its own, so absurd counts are cut to what 32-bit sizes can halve
  // to, and slice counts to well beyond what any graphics interface accepts.
  static constexpr std::uint32_t kMaxLevels = 32;
  static constexpr std::uint32_t kMaxDepth = 16384;

  bool IsCubeMap() const { return (Caps2 & kCaps2CubeMap) != 0; }
  // A file with cube-map and volume bits is read as a cube map.
  bool IsVolume() const {
    return !IsCubeMap() && (Flags & kFlagDepth) != 0 && (Caps2 & kCaps2Volume) != 0;
  }
};

// The magic and the header from the file's position. Empty for a short file, a wrong magic
// or a zero width or height.
std::optional<ZoDdsHeader> ReadDdsHeader(basalt::ZoMappedFile& file);

// The magic and the header as written.
std::vector<std::uint8_t> DdsHeaderBytes(const ZoDdsHeader& header);

// The number of levels the header declares: its count only with the MIPMAPCOUNT flag and the
// MIPMAP caps bit, 0 read as 1, at most kMaxLevels.
std::uint32_t DdsLevelCount(const ZoDdsHeader& header);

// The text code of PIXEL_FORMAT_DXT1 + index, read as a little-endian u32.
std::uint32_t DxtFourCC(std::int32_t index);

// A side of level `level` of a surface whose level 0 has that side: halved per level, never
// below 1 (a negative side gives 1).
inline std::int64_t MipLevelSize(std::int64_t size, std::uint32_t level) {
  return level >= 32 ? 1 : std::max<std::int64_t>(1, size >> level);
}

// The next multiple of 4: DXT bitmaps hold whole blocks.
inline std::int64_t WholeBlocks(std::int64_t size) { return (size + 3) & ~std::int64_t{3}; }

}  // namespace picta
