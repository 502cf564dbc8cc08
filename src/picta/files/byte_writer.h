// Builds little-endian header bytes for the writers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace picta {

class ByteWriter {
 public:
  // Keeps the low 8 bits of v.
  void U8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) { Little(v, 2); }
  void U32(std::uint32_t v) { Little(v, 4); }
  void Bytes(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }

  // Refers to the writer's own buffer: it must not outlive the writer, and later appends show in
  // it.
  const std::vector<std::uint8_t>& Data() const { return bytes_; }

 private:
  // Appends the low n bytes, lowest first, whatever the host's byte order: Little(0x1234, 2) adds
  // 0x34, then 0x12.
  void Little(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace picta
