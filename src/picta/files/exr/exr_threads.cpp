/*
 * Resizes the library's global pool only when its thread count differs, turning any budget up to
 * one into 0.
 */
#include <picta/files/exr/exr_threads.h>

#include <ImfThreading.h>

#include <cstdint>

#include <picta/image/operation_area.h>

namespace picta {

int ExrThreadBudget() {
  const std::int32_t budget = OperationThreadBudget();
  const int threads = budget > 1 ? budget : 0;
  if (Imf::globalThreadCount() != threads) Imf::setGlobalThreadCount(threads);
  return threads;
}

}  // namespace picta
