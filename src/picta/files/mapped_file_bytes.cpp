/*
 * Reads from a mapped file's current position, either a given count or the rest of the file,
 * splitting long reads into several calls.
 */
#include <picta/files/mapped_file_bytes.h>

#include <algorithm>

#include <picta/core/mapped_file.h>

namespace picta {

bool ReadBytes(basalt::ZoMappedFile& file, void* out, std::uint64_t n) {
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 30;
  auto* target = static_cast<std::uint8_t*>(out);
  for (std::uint64_t done = 0; done < n;) {
    // At most 1 GiB a call, so the cast to 32 bits loses nothing; 2.5 GiB takes three calls.
    const auto part = static_cast<std::uint32_t>(std::min(kChunk, n - done));
    if (!file.Read(target + done, part)) return false;
    done += part;
  }
  return true;
}

std::uint64_t RemainingBytes(const basalt::ZoMappedFile& file) {
  const std::uint64_t size = file.Size();
  const std::uint64_t position = file.Position();
  // The unsigned difference would wrap for a position past the end.
  return position < size ? size - position : 0;
}

std::optional<std::vector<std::uint8_t>> ReadRemainingBytes(basalt::ZoMappedFile& file) {
  std::vector<std::uint8_t> bytes(RemainingBytes(file));
  if (!ReadBytes(file, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

}  // namespace picta
