/*
 * Saves the calling thread's OpenMP team size, sets the operation budget in its place, and
 * restores the saved size on destruction.
 */
#include <picta/files/raw/raw_threads.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>

#include <picta/image/operation_area.h>

namespace picta {

RawThreadBudget::RawThreadBudget() : saved_(omp_get_max_threads()) {
  const std::int32_t budget = OperationThreadBudget();
  // OpenMP requires a positive count.
  omp_set_num_threads(std::max(budget, 1));
}

RawThreadBudget::~RawThreadBudget() { omp_set_num_threads(saved_); }

}  // namespace picta
