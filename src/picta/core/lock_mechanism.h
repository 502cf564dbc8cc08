// An exclusive lock that the holding thread may take again.
#pragma once

#include <mutex>

namespace basalt {

class ZoLockMechanism {
 public:
  ZoLockMechanism() = default;
  virtual ~ZoLockMechanism() = default;
  ZoLockMechanism(const ZoLockMechanism&) = delete;
  ZoLockMechanism& operator=(const ZoLockMechanism&) = delete;

  // True when the calling thread now holds the lock; with wait false it never blocks.
  bool Lock(bool wait);
  // Gives up one level of the caller's hold.
  void Unlock();

 private:
  std::recursive_mutex mutex_;
};

}  // namespace basalt
