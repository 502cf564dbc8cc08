#include <picta/core/core_allocator.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include <picta/core/debugger.h>
#include <picta/platform/os/memory_pages.h>

namespace {

// Every block carries a header with its size and its offset from the system block, so that
// the footprint can be kept and any alignment honoured.
struct BlockHeader {
  std::uint64_t size;
  std::uint64_t offset;
};

static_assert(sizeof(BlockHeader) == 16);
constexpr std::uint64_t kMinimumAlignment = 16;
// Blocks this large (whole pictures) are written whole soon after they are made, so huge pages
// save most of their first-touch faults and most of the cost of their release.
constexpr std::uint64_t kHugePageBlock = std::uint64_t{4} << 20;

std::uint64_t g_footprint = 0;

std::uint64_t EffectiveAlignment(std::uint32_t asked) {
  const std::uint64_t a = std::bit_ceil(std::uint64_t{asked});
  return a < kMinimumAlignment ? kMinimumAlignment : a;
}

// malloc gives 16-byte alignment, so the header plus the padding to the asked alignment never
// exceed the alignment itself.
void* Engine(std::uint64_t size, std::uint64_t alignment) {
  const std::uint64_t total = size + alignment;
  auto* raw = static_cast<unsigned char*>(std::malloc(total));
  if (raw == nullptr) return nullptr;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(BlockHeader);
  const std::uintptr_t aligned = (first + alignment - 1) / alignment * alignment;
  auto* block = raw + (aligned - reinterpret_cast<std::uintptr_t>(raw));
  const BlockHeader header{total, static_cast<std::uint64_t>(block - raw)};
  std::memcpy(block - sizeof(BlockHeader), &header, sizeof header);
  g_footprint += total;
  return block;
}

}  // namespace

basalt::ZoSpinLock& CoreAllocatorLock() {
  static basalt::ZoSpinLock lock;
  return lock;
}

void* core_malloc(std::uint64_t size, std::uint32_t alignment) {
  void* block = nullptr;
  const std::uint64_t a = EffectiveAlignment(alignment);
  if (size < kCoreLargestRequest) {
    basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
    block = Engine(size, a);
  }
  if (block != nullptr) {
    if (size >= kHugePageBlock) picta::os::AdviseHugePages(block, size);
    return block;
  }
  std::uint64_t footprint;
  {
    basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
    footprint = g_footprint;
  }
  basalt::Report(basalt::DEBUG_LEVEL_CRITICAL_ERROR,
                 "core_malloc failed, need %d Kb, %d Kb allocated so far - expect serious trouble",
                 static_cast<int>(static_cast<std::uint32_t>(size / 1024)),
                 static_cast<int>(static_cast<std::uint32_t>(footprint / 1024)));
  return nullptr;
}

void core_free(void* block) {
  if (block == nullptr) return;
  auto* bytes = static_cast<unsigned char*>(block);
  BlockHeader header;
  std::memcpy(&header, bytes - sizeof(BlockHeader), sizeof header);
  {
    basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
    g_footprint -= header.size;
  }
  // The system allocator is thread-safe; returning a large block to the system takes long
  // enough that other threads must not spin on the lock meanwhile.
  std::free(bytes - header.offset);
}

std::uint64_t core_footprint() {
  basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
  return g_footprint;
}
