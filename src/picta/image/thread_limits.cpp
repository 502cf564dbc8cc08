// The worker-thread limits: one for the process and one for each thread that sets its own.
#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include <picta/core/spin_lock.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/thread.h>

namespace picta {
namespace {

struct ZoThreadLimit {
  std::uint32_t ThreadId;
  std::uint32_t MaxThreads;
};

constexpr std::uint32_t kMostThreads = 16;

std::atomic<std::uint32_t> global_limit{kMostThreads};

// Entries are appended and updated, never removed; a thread that later gets a finished
// thread's id finds its entry.
std::vector<ZoThreadLimit> thread_limits;

basalt::ZoSpinLock& MaxThreadsLock() {
  static basalt::ZoSpinLock lock;
  return lock;
}

}  // namespace

std::uint32_t ZoBitmap::MaxThreads(bool currentThread) {
  if (currentThread) {
    const std::uint32_t id = os::CurrentThreadId();
    basalt::ZoSpinLockGuard guard(MaxThreadsLock());
    for (const ZoThreadLimit& entry : thread_limits) {
      if (entry.ThreadId == id) return entry.MaxThreads;
    }
  }
  return global_limit.load(std::memory_order_relaxed);
}

void ZoBitmap::MaxThreads(std::uint32_t maxThreads, bool currentThread) {
  const std::uint32_t limit = std::clamp(maxThreads, 1u, kMostThreads);
  if (!currentThread) {
    global_limit.store(limit, std::memory_order_relaxed);
    return;
  }
  const std::uint32_t id = os::CurrentThreadId();
  basalt::ZoSpinLockGuard guard(MaxThreadsLock());
  for (ZoThreadLimit& entry : thread_limits) {
    if (entry.ThreadId == id) {
      entry.MaxThreads = limit;
      return;
    }
  }
  try {
    thread_limits.push_back({id, limit});
  } catch (const std::bad_alloc&) {
    // Without memory for an entry the thread keeps the process-wide limit.
  }
}

}  // namespace picta
