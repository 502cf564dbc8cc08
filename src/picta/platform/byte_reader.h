// A bounds-checked little-endian reader over bytes that came from a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace picta {

// Every read past the end fails and leaves the reader failed; callers check Ok() once after a
// group of fields instead of after each one.
class ByteReader {
 public:
  // Reading starts at position; a position beyond the end leaves the reader failed.
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::uint64_t position = 0)
      : bytes_(bytes), position_(position), ok_(position <= bytes.size()) {}

  bool Ok() const { return ok_; }
  std::uint64_t Position() const { return position_; }
  std::uint64_t Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  void Skip(std::uint64_t n) { Take(n); }

  // The next n bytes, or an empty span (and a failed reader) when fewer remain.
  std::span<const std::uint8_t> Bytes(std::uint64_t n) { return Take(n); }

  // A reader over the next n bytes that cannot reach past them.
  ByteReader Sub(std::uint64_t n) {
    const auto part = Take(n);
    ByteReader sub(part);
    sub.ok_ = ok_;
    return sub;
  }

  // A reader positioned at an absolute offset of the same bytes.
  std::optional<ByteReader> At(std::uint64_t offset) const {
    if (offset > bytes_.size()) return std::nullopt;
    return ByteReader(bytes_, offset);
  }

 private:
  std::span<const std::uint8_t> Take(std::uint64_t n) {
    if (!ok_ || n > bytes_.size() - position_) {
      ok_ = false;
      return {};
    }
    const auto part = bytes_.subspan(position_, n);
    position_ += n;
    return part;
  }

  std::uint64_t Little(int n) {
    const auto part = Take(static_cast<std::uint64_t>(n));
    std::uint64_t value = 0;
    for (std::size_t i = part.size(); i-- > 0;) value = (value << 8) | part[i];
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_;
  bool ok_;
};

// A number of 1 to 4 bytes at position, in the byte order that a TIFF-structured block names
// for itself; nullopt when it would reach past the end.
inline std::optional<std::uint32_t> OrderedNumber(std::span<const std::uint8_t> bytes,
                                                  std::uint64_t position, int size,
                                                  bool bigEndian) {
  if (position > bytes.size() || static_cast<std::uint64_t>(size) > bytes.size() - position) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value = (value << 8) | bytes[position + static_cast<std::uint64_t>(bigEndian ? i : size - 1 - i)];
  }
  return value;
}

}  // namespace picta
