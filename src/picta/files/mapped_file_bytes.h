// Reads from mapped files in pieces that the 32-bit Read can take.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace basalt {
class ZoMappedFile;
}

namespace picta {

// n bytes from the file's position into out; false, with a part possibly read, when the file
// ends first or a read fails.
bool ReadBytes(basalt::ZoMappedFile& file, void* out, std::uint64_t n);

// The bytes from the file's position to its end; 0 when the position is past the end.
std::uint64_t RemainingBytes(const basalt::ZoMappedFile& file);

// Every byte from the file's position to its end; empty when the read fails.
std::optional<std::vector<std::uint8_t>> ReadRemainingBytes(basalt::ZoMappedFile& file);

}  // namespace picta
