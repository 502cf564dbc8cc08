// The thread budget of the OpenEXR library's pool for a read or a write on this thread.
#pragma once

namespace picta {

// Gives the library's pool, which serves the whole process, the budget our own slices would
// have (the least of the processors and MaxThreads), and returns the thread count to hand the
// file: 0 for a budget of one, which keeps the work on the calling thread.
int ExrThreadBudget();

}  // namespace picta
