/*
 * Starts a thread whose entry runs the callback and then sets an event, on which WaitFinished and
 * the destructor wait. A failed creation is absorbed in the constructor and leaves thread_ not
 * joinable; both waits check that first, because the event would then never be set.
 */
#include <picta/core/managed_thread.h>

#include <atomic>
#include <functional>
#include <new>
#include <system_error>

#include <picta/core/debugger.h>

namespace basalt {
namespace {

constexpr std::uint32_t kUnresponsiveMilliseconds = 10000;

std::atomic<std::uint32_t> creations_to_fail{0};

// Takes one from the counter without passing zero, even when threads are created concurrently. A
// failed exchange reloads left. From a count of 2, two calls give true and the third false.
bool CreationMustFail() {
  std::uint32_t left = creations_to_fail.load(std::memory_order_relaxed);
  while (left != 0 &&
         !creations_to_fail.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left != 0;
}

}  // namespace

void FailNextThreadCreations(std::uint32_t count) {
  creations_to_fail.store(count, std::memory_order_relaxed);
}

ZoManagedThread::ZoManagedThread(ZoThreadFunction function, void* data,
                                 void (*entry)(ZoManagedThread& thread))
    : function_(function), data_(data) {
  if (CreationMustFail()) return;
  try {
    thread_ = std::thread(entry, std::ref(*this));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

ZoManagedThread::~ZoManagedThread() {
  if (!Started()) return;
  // The time limit decides only whether a report is made; join then waits without one.
  if (!finished_.Wait(kUnresponsiveMilliseconds)) {
    // A thread cannot be ended safely from outside (it may hold a lock), so it is waited for.
    Report(DEBUG_LEVEL_ERROR, "Had to terminate unresponsive thread");
  }
  thread_.join();
}

bool ZoManagedThread::WaitFinished() const {
  if (!Started()) return false;
  finished_.Wait();
  return true;
}

void ZoManagedThread::RunFunction() {
  try {
    // An escaping exception would end the process.
    function_(data_);
  } catch (...) {
  }
}

void ZoManagedThread::RunOnce(ZoManagedThread& thread) {
  thread.RunFunction();
  thread.SignalFinished();
}

ZoManagedSingleShotThread::ZoManagedSingleShotThread(ZoThreadFunction function, void* data)
    : ZoManagedThread(function, data, RunOnce) {}

}  // namespace basalt
