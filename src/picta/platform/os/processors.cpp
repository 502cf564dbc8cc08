#include <picta/platform/os/processors.h>

#include <sched.h>

#include <cerrno>

namespace picta::os {

std::uint32_t AvailableProcessors() {
  // The kernel refuses a set smaller than its own mask, so grow it until the mask fits.
  for (int processors = 1024; processors <= (1 << 20); processors *= 2) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(bytes, set);
    const int result = sched_getaffinity(0, bytes, set);
    const int error = errno;
    const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (result == 0) return static_cast<std::uint32_t>(count);
    if (error != EINVAL) return 0;
  }
  return 0;
}

}  // namespace picta::os
