/*
 * Set raises a flag under the mutex and then wakes the waiters; both waits test that flag as their
 * predicate, so a Set that came first releases them at once.
 */
#include <picta/core/event.h>

#include <chrono>

namespace basalt {

void ZoEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

bool ZoEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return set_;
}

void ZoEvent::Wait() const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return set_; });
}

bool ZoEvent::Wait(std::uint32_t milliseconds) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

}  // namespace basalt
