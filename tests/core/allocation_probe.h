// Watches the calling thread's global operator new and delete, so that a test can make an
// allocation fail and see which blocks were given back. Replaces the global operators of the
// core test program; threads without a probe allocate as usual.
#pragma once

#include <cstddef>

namespace picta::test {

class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // The next `allowed` allocations succeed and every later one throws std::bad_alloc;
  // a negative count lets all succeed.
  void FailAfter(long allowed);
  // Allocations made since the probe started or was cleared.
  std::size_t Allocations() const;
  // Blocks allocated since then and not yet given back.
  std::size_t Outstanding() const;
  // Whether the block was given back since then.
  bool WasFreed(const void* block) const;
  // False when more happened than the probe can record; its answers are then incomplete.
  bool Complete() const;
  void Clear();
};

}  // namespace picta::test
