// A one-way signal between threads: once set it stays set, and every waiter is released.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace basalt {

class ZoEvent {
 public:
  ZoEvent() = default;
  ZoEvent(const ZoEvent&) = delete;
  ZoEvent& operator=(const ZoEvent&) = delete;

  void Set();
  bool IsSet() const;
  void Wait() const;
  // True when the event was set within that many milliseconds.
  bool Wait(std::uint32_t milliseconds) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace basalt
