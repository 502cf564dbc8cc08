// Overflow-checked arithmetic for byte counts and offsets, shared by every size computation.
#pragma once

#include <cstdint>
#include <optional>

namespace basalt {

inline std::optional<std::uint64_t> CheckedMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

inline std::optional<std::uint64_t> CheckedAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// a * b * c, empty on overflow.
inline std::optional<std::uint64_t> CheckedMultiply(std::uint64_t a, std::uint64_t b,
                                                    std::uint64_t c) {
  const auto ab = CheckedMultiply(a, b);
  return ab ? CheckedMultiply(*ab, c) : std::nullopt;
}

}  // namespace basalt
