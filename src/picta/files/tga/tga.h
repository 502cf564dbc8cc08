// TGA files: header fields and run-length unpacking.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <picta/platform/byte_reader.h>

namespace picta {

struct ZoTgaHeader {
  std::uint8_t IdLength = 0;
  std::uint8_t ColourMapType = 0;
  std::uint8_t ImageType = 0;
  std::uint16_t FirstEntry = 0;
  std::uint16_t ColourMapLength = 0;
  std::uint8_t ColourMapEntrySize = 0;
  std::uint16_t XOrigin = 0;
  std::uint16_t YOrigin = 0;
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t PixelDepth = 0;
  std::uint8_t Descriptor = 0;

  static constexpr std::uint64_t kSize = 18;

  bool IsRunLength() const { return ImageType >= 9; }
  bool IsGrey() const { return ImageType == 3 || ImageType == 11; }
  bool TopRowFirst() const { return (Descriptor & 0x20) != 0; }
};

std::optional<ZoTgaHeader> ReadTgaHeader(ByteReader& reader);

// For the run-length types, replaces buffer (the bytes after the header, the ID field and any
// colour map) by the unpacked block of Width x Height pixels; other types are left as they
// are. False when the packets run out of bytes before every row is complete.
bool UnpackTgaRle(const ZoTgaHeader& header, std::vector<std::uint8_t>& buffer);

}  // namespace picta
