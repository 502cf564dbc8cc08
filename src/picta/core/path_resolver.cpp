/*
 * Keeps the current resolver in one atomic pointer that starts at the default and is never null,
 * so what GetPathResolver returns can be called without a check.
 */
#include <picta/core/path_resolver.h>

#include <atomic>

namespace basalt {
namespace {

std::atomic<PathResolver> g_resolver{DefaultPathResolver};

}  // namespace

const char16_t* DefaultPathResolver(const char16_t*) {
  static constexpr char16_t kEmpty[2] = {0, 0};
  return kEmpty;
}

PathResolver GetPathResolver() { return g_resolver.load(std::memory_order_acquire); }

PathResolver InstallPathResolver(PathResolver resolver) {
  return g_resolver.exchange(resolver != nullptr ? resolver : DefaultPathResolver,
                             std::memory_order_acq_rel);
}

}  // namespace basalt
