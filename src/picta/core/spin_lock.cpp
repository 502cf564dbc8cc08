/*
 * Waits on a plain load, yielding while the lock is held, and tries the exchange once it looks
 * free; the thread that swaps out a 0 has the lock.
 */
#include <picta/core/spin_lock.h>

#include <picta/platform/os/thread.h>

namespace basalt {

void ZoSpinLock::Lock() {
  for (;;) {
    while (Locked.load(std::memory_order_relaxed) == 1) picta::os::YieldThread();
    if (Locked.exchange(1, std::memory_order_acq_rel) == 0) break;
  }
  OwnerThread.store(picta::os::CurrentThreadId(), std::memory_order_relaxed);
}

void ZoSpinLock::Unlock() { Locked.exchange(0, std::memory_order_acq_rel); }

}  // namespace basalt
