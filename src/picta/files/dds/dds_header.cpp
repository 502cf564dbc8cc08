#include <array>
#include <cstdint>
#include <iterator>

#include <picta/core/mapped_file.h>
#include <picta/platform/byte_reader.h>
#include <picta/files/byte_writer.h>
#include <picta/files/dds/dds.h>
#include <picta/files/mapped_file_bytes.h>

namespace picta {
namespace {

using H = ZoDdsHeader;

// The fields in file order: those before the 11 reserved fields, then those after them up to
// caps2; caps3, caps4 and one more reserved field end the 124 bytes.
constexpr std::uint32_t H::*kLeadingFields[] = {
    &H::Size, &H::Flags, &H::Height, &H::Width, &H::PitchOrLinearSize, &H::Depth, &H::MipMapCount};
constexpr std::uint32_t H::*kTrailingFields[] = {
    &H::PixelFormatSize, &H::PixelFormatFlags, &H::FourCC,    &H::RGBBitCount, &H::RedMask,
    &H::GreenMask,       &H::BlueMask,         &H::AlphaMask, &H::Caps,        &H::Caps2};
constexpr std::uint64_t kReservedBytes = 11 * 4;
constexpr std::uint64_t kTailBytes = 3 * 4;
static_assert(4 + 4 * (std::size(kLeadingFields) + std::size(kTrailingFields)) + kReservedBytes +
                  kTailBytes ==
              H::kFileHeaderBytes);

}  // namespace

std::optional<ZoDdsHeader> ReadDdsHeader(basalt::ZoMappedFile& file) {
  std::array<std::uint8_t, H::kFileHeaderBytes> bytes;
  if (!ReadBytes(file, bytes.data(), bytes.size())) return std::nullopt;
  ByteReader r(bytes);
  if (r.U32() != H::kMagic) return std::nullopt;
  H h;
  for (const auto field : kLeadingFields) h.*field = r.U32();
  r.Skip(kReservedBytes);
  for (const auto field : kTrailingFields) h.*field = r.U32();
  // A side of 2^31 or more fits no bitmap; taking it as signed and dropping the sign would
  // read the file as a different picture.
  const auto side = [](std::uint32_t v) { return v != 0 && v <= INT32_MAX; };
  if (!r.Ok() || !side(h.Width) || !side(h.Height)) return std::nullopt;
  return h;
}

std::vector<std::uint8_t> DdsHeaderBytes(const ZoDdsHeader& h) {
  ByteWriter w;
  w.U32(H::kMagic);
  for (const auto field : kLeadingFields) w.U32(h.*field);
  w.Zeros(kReservedBytes);
  for (const auto field : kTrailingFields) w.U32(h.*field);
  w.Zeros(kTailBytes);
  return w.Data();
}

std::uint32_t DdsLevelCount(const ZoDdsHeader& h) {
  if ((h.Flags & ZoDdsHeader::kFlagMipMapCount) == 0 || (h.Caps & ZoDdsHeader::kCapsMipMap) == 0) {
    return 1;
  }
  return std::clamp<std::uint32_t>(h.MipMapCount, 1, ZoDdsHeader::kMaxLevels);
}

std::uint32_t DxtFourCC(std::int32_t index) {
  return 0x30545844u + (static_cast<std::uint32_t>(index + 1) << 24);
}

}  // namespace picta
