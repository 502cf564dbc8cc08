/*
 * Turns raw Exif bytes into numbers and back, in the byte order that the shared state's
 * MotorolaOrder flag gives at the moment of the call. The 16- and 32-bit reads and writes pass one
 * bounds check first, so callers may hand over offsets taken straight from a file.
 * ExifConvertNumber builds on those reads to give a double for numeric formats, and ExifTruncate
 * brings such a double back into an integer range.
 */
#include <picta/files/jpegmeta/exif_numbers.h>

#include <cmath>
#include <cstring>

#include <picta/files/jpegmeta/jpeg_meta_state.h>
#include <picta/files/jpegmeta/messages.h>

namespace picta {
namespace {

bool Fits(std::span<const std::uint8_t> bytes, std::uint64_t position, std::uint64_t n) {
  // Position is tested first so that the subtraction cannot wrap, as position + n could near the
  // top of 64 bits. Of 10 bytes, position 8 admits n = 2 but not n = 4.
  return position <= bytes.size() && n <= bytes.size() - position;
}

std::uint32_t Ordered(const std::uint8_t* p, int n) {
  std::uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    // The most significant byte is taken first: 01 2C gives 300 in Motorola order and 0x2C01
    // otherwise.
    const int k = JpegMeta().MotorolaOrder ? i : n - 1 - i;
    value = value << 8 | p[k];
  }
  return value;
}

}  // namespace

std::uint16_t ExifGet16(std::span<const std::uint8_t> bytes, std::uint64_t position) {
  return Fits(bytes, position, 2) ? static_cast<std::uint16_t>(Ordered(bytes.data() + position, 2))
                                  : 0;
}

std::uint32_t ExifGet32(std::span<const std::uint8_t> bytes, std::uint64_t position) {
  return Fits(bytes, position, 4) ? Ordered(bytes.data() + position, 4) : 0;
}

void ExifPut32(std::span<std::uint8_t> bytes, std::uint64_t position, std::uint32_t value) {
  if (!Fits(bytes, position, 4)) return;
  for (int i = 0; i < 4; ++i) {
    const int shift = JpegMeta().MotorolaOrder ? 24 - 8 * i : 8 * i;
    bytes[position + i] = static_cast<std::uint8_t>(value >> shift);
  }
}

double ExifConvertNumber(std::span<const std::uint8_t> value, std::uint16_t format) {
  // This test must come before the table lookup below, which format indexes. Formats 2 and 7 are
  // text and undefined bytes, so they have no numeric value.
  if (format > kExifMaxFormat || format == 0 || format == 2 || format == 7) {
    JpegMetaWarning("Illegal format code %d in Exif header", format);
    return 0.0;
  }
  if (value.size() < kExifFormatBytes[format]) return 0.0;
  switch (format) {
    case 1:
      return value[0];
    case 3:
      return ExifGet16(value, 0);
    case 4:
      return ExifGet32(value, 0);
    case 5:
    case 10: {
      const auto numerator = static_cast<std::int32_t>(ExifGet32(value, 0));
      const auto denominator = static_cast<std::int32_t>(ExifGet32(value, 4));
      return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    }
    case 6:
      return static_cast<std::int8_t>(value[0]);
    case 8:
      return static_cast<std::int16_t>(ExifGet16(value, 0));
    case 9:
      return static_cast<std::int32_t>(ExifGet32(value, 0));
    case 11: {
      float number;
      std::memcpy(&number, value.data(), sizeof number);
      return number;
    }
    default: {
      double number;
      std::memcpy(&number, value.data(), sizeof number);
      return number;
    }
  }
}

std::int64_t ExifTruncate(double value, std::int64_t lowest, std::int64_t highest) {
  if (std::isnan(value)) return 0;
  // The range is tested before the cast, because casting an out-of-range double is undefined. The
  // largest int64 rounds up to 2^63 as a double, which >= still catches.
  if (value <= static_cast<double>(lowest)) return lowest;
  if (value >= static_cast<double>(highest)) return highest;
  return static_cast<std::int64_t>(value);
}

}  // namespace picta
