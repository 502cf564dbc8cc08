#include <picta/platform/os/memory_pages.h>

#include <sys/mman.h>
#include <unistd.h>

namespace picta::os {

void AdviseHugePages(void* begin, std::uint64_t size) {
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto p = static_cast<std::uintptr_t>(page);
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + p - 1) / p * p;
  const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) / p * p;
  // A refusal (no such support, or a kernel that never uses huge pages) leaves the range as
  // it was, which is only slower.
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace picta::os
