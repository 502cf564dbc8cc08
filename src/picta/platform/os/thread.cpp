/*
 * Thin wrappers over the Linux scheduling calls for the calling thread.
 */
#include <picta/platform/os/thread.h>

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace picta::os {

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(gettid()); }

void YieldThread() { sched_yield(); }

void SleepMilliseconds(std::uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept time back into left, so a signal resumes the remainder instead of
  // restarting the full sleep.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace picta::os
