/*
 * Forwards to a recursive mutex: each successful Lock needs a matching Unlock.
 */
#include <picta/core/lock_mechanism.h>

namespace basalt {

bool ZoLockMechanism::Lock(bool wait) {
  if (!wait) return mutex_.try_lock();
  mutex_.lock();
  return true;
}

void ZoLockMechanism::Unlock() { mutex_.unlock(); }

}  // namespace basalt
