#include <picta/image/tone/lookup_table.h>

namespace picta {
namespace {

// Per thread, so that a test's planted failures reach only its own operation.
thread_local std::int32_t tablesToSkip = 0;
thread_local std::int32_t tablesToFail = 0;

}  // namespace

namespace detail {

bool TableAllocationFails() {
  if (tablesToFail == 0) return false;
  if (tablesToSkip > 0) {
    --tablesToSkip;
    return false;
  }
  --tablesToFail;
  return true;
}

}  // namespace detail

void FailTableAllocations(std::int32_t skip, std::int32_t count) {
  tablesToSkip = skip < 0 ? 0 : skip;
  tablesToFail = count < 0 ? 0 : count;
}

}  // namespace picta
