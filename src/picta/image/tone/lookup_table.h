// The lookup tables that stand in for per-pixel curve and power evaluation: their sizes, their
// memory and the entry a position falls into.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace picta {

// A table size given as a float, truncated: 0 below 1 (and for NaN), at most INT32_MAX.
inline std::int32_t TableSize(float entries) {
  if (!(entries >= 1.0f)) return 0;
  if (!(entries < 2147483648.0f)) return INT32_MAX;
  return static_cast<std::int32_t>(entries);
}

// A table of zeros; null when entries is below 1 or memory runs out.
template <class T = float>
std::unique_ptr<T[]> AllocateTable(std::int64_t entries) {
  if (entries < 1) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(entries)]());
}

// The entry of a table of size entries (at least 1) that position falls into: position rounded
// toward minus infinity and limited to 0 .. size - 1, so that no rounding of the position can
// reach past the table. NaN gives 0.
inline std::int32_t TableIndex(float position, std::int32_t size) {
  if (!(position >= 1.0f)) return 0;
  if (double{position} >= static_cast<double>(size - 1)) return size - 1;
  return static_cast<std::int32_t>(position);
}

}  // namespace picta
