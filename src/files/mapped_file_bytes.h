// Reads what is left of a mapped file into memory for the readers that parse it whole.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace basalt {
class ZoMappedFile;
}

namespace picta {

// Every byte from the file's position to its end; empty when the read fails.
std::optional<std::vector<std::uint8_t>> ReadRemainingBytes(basalt::ZoMappedFile& file);

}  // namespace picta
