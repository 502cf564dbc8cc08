// The file's Exif tags as property items, read through Exiv2.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gdiplus::detail {

struct Property {
  std::uint32_t id = 0;
  std::uint16_t type = 0;
  std::vector<std::uint8_t> value;  // little-endian components
};

// IFD0's tags, then the Exif IFD's, then the GPS IFD's, each in the file's order; no thumbnail
// (IFD1), interoperability or maker-note tags, nor the offsets that link the directories. An
// unreadable file gives none.
std::vector<Property> ReadExifProperties(std::span<const std::uint8_t> file);

}  // namespace gdiplus::detail
