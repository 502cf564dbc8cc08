// A look at a TIFF-structured RAW file's directories before the decoder parses them.
#pragma once

#include <cstdint>
#include <span>

namespace picta {

// False when the bytes start like a TIFF structure (a byte-order mark) and its directory chain,
// sub-IFDs or Exif directory lie outside the file, or hold an entry declaring more data than
// the file has; true otherwise, also for every file that does not start so. LibRaw's directory
// parser trusts such counts and can crash on them.
bool TiffDirectoriesFit(std::span<const std::uint8_t> bytes);

}  // namespace picta
