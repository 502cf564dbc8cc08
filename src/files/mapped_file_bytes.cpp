/*
 * Collects the rest of a mapped file in one vector, in pieces because the length is passed to Read
 * as a 32-bit number.
 */
#include "files/mapped_file_bytes.h"

#include <algorithm>

#include "core/mapped_file.h"

namespace picta {

std::optional<std::vector<std::uint8_t>> ReadRemainingBytes(basalt::ZoMappedFile& file) {
  const std::uint64_t size = file.Size();
  const std::uint64_t position = file.Position();
  // A position at or past the end gives an empty vector, which is a success, unlike the nullopt of
  // a failed read.
  std::vector<std::uint8_t> bytes(position < size ? size - position : 0);
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 30;
  for (std::uint64_t done = 0; done < bytes.size();) {
    // For example, 2.5 GiB are read as 1, 1 and 0.5 GiB.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, bytes.size() - done));
    if (!file.Read(bytes.data() + done, n)) return std::nullopt;
    done += n;
  }
  return bytes;
}

}  // namespace picta
