// A first-in first-out queue that carries a lock for its users.
#pragma once

#include <cstdint>
#include <deque>
#include <queue>

#include <picta/core/lock_mechanism.h>

namespace basalt {

// Users call Lock and Unlock around the queue operations themselves, except for TrimTo.
template <class T>
class lockable_queue : public ZoLockMechanism, public std::queue<T, std::deque<T>> {
 public:
  // Under the lock, frees (delete[]) and removes the oldest elements until at most n remain.
  void TrimTo(std::uint32_t n) {
    Lock(true);
    while (this->size() > n) {
      delete[] this->front();
      this->pop();
    }
    Unlock();
  }
};

}  // namespace basalt
