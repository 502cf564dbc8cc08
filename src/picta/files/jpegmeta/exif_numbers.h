// Numbers inside an Exif block, in the block's byte order.
#pragma once

#include <cstdint>
#include <span>

namespace picta {

// Bytes per component of the Exif value formats 0 to 12.
inline constexpr std::uint32_t kExifFormatBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
inline constexpr std::uint16_t kExifMaxFormat = 12;

// Reads and writes at position; a read that would reach past the bytes gives 0 and a write
// there changes nothing.
std::uint16_t ExifGet16(std::span<const std::uint8_t> bytes, std::uint64_t position);
std::uint32_t ExifGet32(std::span<const std::uint8_t> bytes, std::uint64_t position);
void ExifPut32(std::span<std::uint8_t> bytes, std::uint64_t position, std::uint32_t value);

// The first component of a value as a number; 0 when the value holds too few bytes for one.
double ExifConvertNumber(std::span<const std::uint8_t> value, std::uint16_t format);

// A number truncated toward zero into an integer field; NaN gives 0, and a value beyond the
// field's range its nearest end.
std::int64_t ExifTruncate(double value, std::int64_t lowest, std::int64_t highest);

}  // namespace picta
