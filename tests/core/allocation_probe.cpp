/*
 * Replaces the program's plain operator new and delete with wrappers over malloc and free that
 * keep a record while the calling thread has a probe. The constructor clears the record before it
 * sets the thread-local flag; from then on Allocate counts or refuses blocks, and Release moves
 * them from the outstanding list to the freed one. The probe's queries read that same global
 * record, which has no lock.
 */
#include "core/allocation_probe.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace {

// One probe at a time, used only by the thread that made it; fixed storage, because the
// record itself must not allocate.
struct ProbeRecord {
  long allowed = -1;
  std::size_t allocations = 0;
  std::array<void*, 256> outstanding{};
  std::size_t outstandingCount = 0;
  std::array<const void*, 4096> freed{};
  std::size_t freedCount = 0;
  bool complete = true;
};

ProbeRecord g_record;
thread_local bool t_probed = false;

void* Allocate(std::size_t size) {
  // The refusal comes before malloc and leaves the record as it was. A limit of -1 never gets
  // here, because only positive limits are counted down.
  if (t_probed && g_record.allowed == 0) throw std::bad_alloc();
  // malloc(0) may answer null, which would look like exhausted memory, so one byte is asked for
  // instead.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (t_probed) {
    if (g_record.allowed > 0) --g_record.allowed;
    ++g_record.allocations;
    if (g_record.outstandingCount < g_record.outstanding.size()) {
      g_record.outstanding[g_record.outstandingCount++] = block;
    } else {
      g_record.complete = false;
    }
  }
  return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  if (t_probed) {
    const auto end =
        g_record.outstanding.begin() + static_cast<std::ptrdiff_t>(g_record.outstandingCount);
    const auto found = std::find(g_record.outstanding.begin(), end, block);
    // The last entry fills the gap. A block from before the probe or the last Clear is not found
    // here, yet it still goes on the freed list.
    if (found != end) {
      *found = *(end - 1);
      --g_record.outstandingCount;
    }
    if (g_record.freedCount < g_record.freed.size()) {
      g_record.freed[g_record.freedCount++] = block;
    } else {
      g_record.complete = false;
    }
  }
  std::free(block);
}

}  // namespace

namespace picta::test {

AllocationProbe::AllocationProbe() {
  Clear();
  t_probed = true;
}

AllocationProbe::~AllocationProbe() {
  t_probed = false;
  // Clear keeps the limit, so without this reset the next probe would start with this one's.
  g_record.allowed = -1;
}

void AllocationProbe::FailAfter(long allowed) { g_record.allowed = allowed < 0 ? -1 : allowed; }

std::size_t AllocationProbe::Allocations() const { return g_record.allocations; }

std::size_t AllocationProbe::Outstanding() const { return g_record.outstandingCount; }

// The answer is about the address: it stays true after malloc hands the same address out again,
// until Clear.
bool AllocationProbe::WasFreed(const void* block) const {
  const auto end = g_record.freed.cbegin() + static_cast<std::ptrdiff_t>(g_record.freedCount);
  return std::find(g_record.freed.cbegin(), end, block) != end;
}

bool AllocationProbe::Complete() const { return g_record.complete; }

void AllocationProbe::Clear() {
  const long allowed = g_record.allowed;
  g_record = ProbeRecord{};
  g_record.allowed = allowed;
}

}  // namespace picta::test

// Every plain form is replaced, so that no block is allocated by one allocator and given back
// to another (a memory checker would report the mismatch). The aligned forms stay the runtime's.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
