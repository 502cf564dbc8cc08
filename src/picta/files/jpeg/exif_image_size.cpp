/*
 * Overwrites the pixel dimensions in a TIFF-structured Exif block in place, so its length stays
 * the same. SetExifImageSize takes the byte order from the first two bytes, follows the offset at
 * byte 4 to the first directory, and finds there the pointer to the Exif directory whose entries
 * it changes. TiffBytes applies that byte order to each number, and a directory that cannot be
 * read ends the walk.
 */
#include <picta/files/jpeg/exif_image_size.h>

#include <optional>

#include <picta/platform/byte_reader.h>

namespace picta {
namespace {

constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kPixelXDimensionTag = 0xA002;
constexpr std::uint16_t kPixelYDimensionTag = 0xA003;
constexpr std::uint16_t kLongFormat = 4;
constexpr std::uint64_t kEntryBytes = 12;

// Numbers in the block's own byte order, every position checked against its end.
class TiffBytes {
 public:
  TiffBytes(std::span<std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  std::optional<std::uint32_t> Get(std::uint64_t position, int size) const {
    return OrderedNumber(bytes_, position, size, big_);
  }

  void Put(std::uint64_t position, int size, std::uint32_t value) {
    if (!Fits(position, size)) return;
    for (int i = 0; i < size; ++i) {
      // Writing 4 in two bytes gives shifts 8, 0 and bytes 00 04 when big-endian, shifts 0, 8 and
      // bytes 04 00 otherwise.
      const int shift = 8 * (big_ ? size - 1 - i : i);
      bytes_[position + static_cast<std::uint64_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
  }

 private:
  bool Fits(std::uint64_t position, int size) const {
    // Subtracting after the first test cannot wrap, whereas position + size could for a huge
    // position.
    return position <= bytes_.size() && static_cast<std::uint64_t>(size) <= bytes_.size() - position;
  }

  std::span<std::uint8_t> bytes_;
  bool big_;
};

// The position of the first entry of the directory at offset, and its entry count.
std::optional<std::pair<std::uint64_t, std::uint32_t>> Directory(const TiffBytes& tiff,
                                                                 std::uint64_t offset) {
  const std::optional<std::uint32_t> count = tiff.Get(offset, 2);
  if (!count) return std::nullopt;
  // The entries follow the two-byte count: a directory at offset 8 has its entries at 10, 22, 34
  // and so on.
  return std::pair{offset + 2, *count};
}

}  // namespace

void SetExifImageSize(std::span<std::uint8_t> block, std::uint32_t width, std::uint32_t height) {
  if (block.size() < 8) return;
  const bool big = block[0] == 'M' && block[1] == 'M';
  if (!big && !(block[0] == 'I' && block[1] == 'I')) return;
  TiffBytes tiff(block, big);
  const std::optional<std::uint32_t> first = tiff.Get(4, 4);
  const auto top = first ? Directory(tiff, *first) : std::nullopt;
  if (!top) return;
  std::optional<std::uint32_t> exif;
  for (std::uint32_t i = 0; i < top->second && !exif; ++i) {
    const std::uint64_t entry = top->first + i * kEntryBytes;
    if (tiff.Get(entry, 2) == kExifDirectoryTag) exif = tiff.Get(entry + 8, 4);
  }
  const auto directory = exif ? Directory(tiff, *exif) : std::nullopt;
  if (!directory) return;
  for (std::uint32_t i = 0; i < directory->second; ++i) {
    const std::uint64_t entry = directory->first + i * kEntryBytes;
    const std::optional<std::uint32_t> tag = tiff.Get(entry, 2);
    if (!tag) return;
    if (*tag != kPixelXDimensionTag && *tag != kPixelYDimensionTag) continue;
    // Put checks each field separately, so an entry cut off by the block's end is refused here
    // before part of it is rewritten.
    if (entry + kEntryBytes > block.size()) return;
    // The format and count are rewritten too, as the entry may have held a shorter number; one
    // LONG fills the four-byte value field exactly.
    tiff.Put(entry + 2, 2, kLongFormat);
    tiff.Put(entry + 4, 4, 1);
    tiff.Put(entry + 8, 4, *tag == kPixelXDimensionTag ? width : height);
  }
}

}  // namespace picta
