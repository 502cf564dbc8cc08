// The OpenMP team that LibRaw's loops run on, held to our thread budget while a file loads.
#pragma once

namespace picta {

// Sets the calling thread's OpenMP team to the budget our own slices would have (the least of
// the processors and MaxThreads) rather than a thread per processor whatever the limit, and
// puts the old setting back when it goes.
class RawThreadBudget {
 public:
  RawThreadBudget();
  ~RawThreadBudget();
  RawThreadBudget(const RawThreadBudget&) = delete;
  RawThreadBudget& operator=(const RawThreadBudget&) = delete;

 private:
  int saved_;
};

}  // namespace picta
