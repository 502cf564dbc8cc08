#include <picta/files/raw/tiff_directories.h>

#include <cstring>
#include <vector>

#include <picta/platform/byte_reader.h>

namespace picta {
namespace {

constexpr std::uint16_t kSubIfdsTag = 330;
constexpr std::uint16_t kExifIfdTag = 34665;
// Real files hold a handful of directories; a chain longer than this is a loop or garbage.
constexpr std::size_t kMostDirectories = 64;
constexpr std::uint32_t kMostSubDirectories = 16;

// Bytes per value of the TIFF field types; 0 for types this check does not know.
std::uint64_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool big) : bytes_(bytes), big_(big) {}

  bool Fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  // Callers check Fits first; a number past the end reads as 0.
  std::uint32_t Get(std::uint64_t offset, int length) const {
    return OrderedNumber(bytes_, offset, length, big_).value_or(0);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_;
};

}  // namespace

bool TiffDirectoriesFit(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) return true;
  // LibRaw parses every file that starts with a byte-order mark as TIFF directories, whatever
  // the magic number after it (camera formats use their own).
  const bool little = std::memcmp(bytes.data(), "II", 2) == 0;
  const bool big = std::memcmp(bytes.data(), "MM", 2) == 0;
  if (!little && !big) return true;
  // A heap file after a byte-order mark has no TIFF directories, and LibRaw knows it.
  if (bytes.size() >= 14 && std::memcmp(bytes.data() + 6, "HEAPCCDR", 8) == 0) return true;
  const Reader file(bytes, big);

  std::vector<std::uint32_t> pending{file.Get(4, 4)};
  for (std::size_t visited = 0; !pending.empty(); ++visited) {
    if (visited == kMostDirectories) return false;
    const std::uint64_t at = pending.back();
    pending.pop_back();
    if (!file.Fits(at, 2)) return false;
    const std::uint64_t entries = file.Get(at, 2);
    if (!file.Fits(at + 2, entries * 12 + 4)) return false;
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint64_t entry = at + 2 + i * 12;
      const auto tag = static_cast<std::uint16_t>(file.Get(entry, 2));
      const std::uint64_t size = TypeSize(static_cast<std::uint16_t>(file.Get(entry + 2, 2)));
      const std::uint64_t count = file.Get(entry + 4, 4);
      const std::uint64_t length = size * count;
      if (length > bytes.size()) return false;
      const std::uint64_t data = length <= 4 ? entry + 8 : file.Get(entry + 8, 4);
      if (size != 0 && !file.Fits(data, length)) return false;
      if ((tag == kSubIfdsTag || tag == kExifIfdTag) && size == 4) {
        if (count > kMostSubDirectories) return false;
        for (std::uint64_t k = 0; k < count; ++k) pending.push_back(file.Get(data + 4 * k, 4));
      }
    }
    const std::uint32_t next = file.Get(at + 2 + entries * 12, 4);
    if (next != 0) pending.push_back(next);
  }
  return true;
}

}  // namespace picta
