// Bounds-checked little-endian reads from a byte span; a read past the end gives 0 and clears
// Good(), so a parser checks once after a group of fields.
#pragma once

#include <cstdint>
#include <span>

namespace gdiplus::detail {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::uint64_t position = 0)
      : bytes_(bytes), position_(position), good_(position <= bytes.size()) {}

  bool Good() const { return good_; }
  std::uint64_t Position() const { return position_; }
  std::uint64_t Remaining() const { return good_ ? bytes_.size() - position_ : 0; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

 private:
  std::uint64_t Take(std::uint64_t count) {
    if (!good_ || bytes_.size() - position_ < count) {
      good_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < count; ++i) value |= std::uint64_t{bytes_[position_ + i]} << (8 * i);
    position_ += count;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_;
  bool good_;
};

}  // namespace gdiplus::detail
