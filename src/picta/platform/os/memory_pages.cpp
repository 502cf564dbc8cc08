#include <picta/platform/os/memory_pages.h>

#include <sys/mman.h>
#include <unistd.h>

namespace picta::os {

std::uint64_t PageSize() {
  static const std::uint64_t page = [] {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : std::uint64_t{4096};
  }();
  return page;
}

void* MapPages(std::uint64_t size) {
  void* begin = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return begin == MAP_FAILED ? nullptr : begin;
}

void UnmapPages(void* begin, std::uint64_t size) { munmap(begin, size); }

void AdviseHugePages(void* begin, std::uint64_t size) {
  const std::uint64_t p = PageSize();
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + p - 1) / p * p;
  const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) / p * p;
  // A refusal (no such support, or a kernel that never uses huge pages) leaves the range as
  // it was, which is only slower.
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace picta::os
