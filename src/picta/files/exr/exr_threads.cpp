#include <picta/files/exr/exr_threads.h>

#include <ImfThreading.h>

#include <algorithm>
#include <cstdint>

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>

namespace picta {

int ExrThreadBudget() {
  const std::int64_t budget = std::min<std::int64_t>(NumOperationThreads(), ZoBitmap::MaxThreads(true));
  const int threads = budget > 1 ? static_cast<int>(budget) : 0;
  if (Imf::globalThreadCount() != threads) Imf::setGlobalThreadCount(threads);
  return threads;
}

}  // namespace picta
