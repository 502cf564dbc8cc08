// A user-mode spin lock for short sections; not recursive.
#pragma once

#include <atomic>
#include <cstdint>

namespace basalt {

struct ZoSpinLock {
  std::atomic<std::int32_t> Locked{0};
  std::atomic<std::uint32_t> OwnerThread{0};

  void Lock();
  void Unlock();
};

// Holds a spin lock for the lifetime of the guard, so that every path out releases it.
class ZoSpinLockGuard {
 public:
  explicit ZoSpinLockGuard(ZoSpinLock& lock) : lock_(lock) { lock_.Lock(); }
  ~ZoSpinLockGuard() { lock_.Unlock(); }
  ZoSpinLockGuard(const ZoSpinLockGuard&) = delete;
  ZoSpinLockGuard& operator=(const ZoSpinLockGuard&) = delete;

 private:
  ZoSpinLock& lock_;
};

}  // namespace basalt
