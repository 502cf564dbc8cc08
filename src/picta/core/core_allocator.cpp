#include <picta/core/core_allocator.h>

#include <sanitizer/asan_interface.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include <picta/core/debugger.h>
#include <picta/platform/os/memory_pages.h>

namespace {

// Every block carries a header with the size and the start of the system block it lies in,
// so that the footprint can be kept, any alignment honoured and the block given back to
// whoever supplied it.
struct BlockHeader {
  std::uint64_t size;
  std::uint32_t offset;
  std::uint32_t mapped;
};

static_assert(sizeof(BlockHeader) == 16);
constexpr std::uint64_t kMinimumAlignment = 16;
// Blocks this large get pages of their own, which go back to the system the moment they are
// freed. The system allocator would keep them once its own threshold for mapping has risen
// (it rises to the size of each mapped block freed), and a freed picture would stay resident.
constexpr std::uint64_t kDirectBlock = std::uint64_t{256} << 10;
// Blocks this large (whole pictures) are written whole soon after they are made, so huge pages
// save most of their first-touch faults and most of the cost of their release.
constexpr std::uint64_t kHugePageBlock = std::uint64_t{4} << 20;

std::uint64_t g_footprint = 0;

std::uint64_t EffectiveAlignment(std::uint32_t asked) {
  const std::uint64_t a = std::bit_ceil(std::uint64_t{asked});
  return a < kMinimumAlignment ? kMinimumAlignment : a;
}

// Places the header and the block inside a system block of total bytes at raw, which is
// aligned to 16 bytes at least, so that the header plus the padding to the alignment never
// exceed the alignment itself.
void* PlaceBlock(unsigned char* raw, std::uint64_t total, std::uint64_t alignment, bool mapped) {
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(BlockHeader);
  const std::uintptr_t aligned = (first + alignment - 1) / alignment * alignment;
  auto* block = raw + (aligned - reinterpret_cast<std::uintptr_t>(raw));
  const BlockHeader header{total, static_cast<std::uint32_t>(block - raw), mapped ? 1u : 0u};
  std::memcpy(block - sizeof(BlockHeader), &header, sizeof header);
  return block;
}

void* Engine(std::uint64_t size, std::uint64_t alignment) {
  const std::uint64_t needed = size + alignment;
  if (needed < kDirectBlock) {
    basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
    auto* raw = static_cast<unsigned char*>(std::malloc(needed));
    if (raw == nullptr) return nullptr;
    g_footprint += needed;
    return PlaceBlock(raw, needed, alignment, false);
  }
  // Mapping and unmapping are thread-safe and take long enough that other threads must not
  // spin on the lock meanwhile: it guards the footprint alone.
  // One page more than needed, never touched, so that the bytes after every block are ours and
  // AddressSanitizer builds can tell an overrun from the next block.
  const std::uint64_t page = picta::os::PageSize();
  const std::uint64_t total = (needed + page - 1) / page * page + page;
  auto* raw = static_cast<unsigned char*>(picta::os::MapPages(total));
  if (raw == nullptr) return nullptr;
  if (size >= kHugePageBlock) picta::os::AdviseHugePages(raw, total);
  auto* block = static_cast<unsigned char*>(PlaceBlock(raw, total, alignment, true));
  ASAN_POISON_MEMORY_REGION(raw, block - sizeof(BlockHeader) - raw);
  ASAN_POISON_MEMORY_REGION(block + size, raw + total - (block + size));
  basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
  g_footprint += total;
  return block;
}

}  // namespace

basalt::ZoSpinLock& CoreAllocatorLock() {
  static basalt::ZoSpinLock lock;
  return lock;
}

void* core_malloc(std::uint64_t size, std::uint32_t alignment) {
  const std::uint64_t a = EffectiveAlignment(alignment);
  void* block = size < kCoreLargestRequest && a <= kCoreLargestAlignment ? Engine(size, a)
                                                                         : nullptr;
  if (block != nullptr) return block;
  basalt::Report(basalt::DEBUG_LEVEL_CRITICAL_ERROR,
                 "core_malloc failed, need %llu Kb, %llu Kb allocated so far - expect serious "
                 "trouble",
                 static_cast<unsigned long long>(size / 1024),
                 static_cast<unsigned long long>(core_footprint() / 1024));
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
  if (header.mapped != 0) {
    // Pages mapped at this address later must not inherit the marks.
    ASAN_UNPOISON_MEMORY_REGION(bytes - header.offset, header.size);
    picta::os::UnmapPages(bytes - header.offset, header.size);
  } else {
    std::free(bytes - header.offset);
  }
}

std::uint64_t core_footprint() {
  basalt::ZoSpinLockGuard guard(CoreAllocatorLock());
  return g_footprint;
}
