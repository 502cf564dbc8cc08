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

// The most entries a table sized by quality may have. Positions into a table are floats, which
// hold every whole number up to 2^24 but skip some above it: a larger table has entries that no
// position reaches, and gives nothing a table of this size does not.
inline constexpr std::int32_t kMaxTableEntries = 1 << 24;

// TableSize for a table whose size grows with quality; -1 when it asks for more than
// kMaxTableEntries, which the operation refuses.
inline std::int32_t QualityTableSize(float entries) {
  const std::int32_t size = TableSize(entries);
  return size > kMaxTableEntries ? -1 : size;
}

namespace detail {
// True when this allocation is to fail as the tests asked (FailTableAllocations).
bool TableAllocationFails();
}  // namespace detail

// For tests: on the calling thread, after `skip` more table allocations, the next `count` fail
// as if memory had run out.
void FailTableAllocations(std::int32_t skip, std::int32_t count);

// A table of zeros; null when entries is below 1 or memory runs out.
template <class T = float>
std::unique_ptr<T[]> AllocateTable(std::int64_t entries) {
  if (entries < 1 || detail::TableAllocationFails()) return nullptr;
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
