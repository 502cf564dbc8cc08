/*
 * Checks from several threads that ZoLockMechanism is re-entrant for its holder and shuts others
 * out until the last unlock, and that lockable_queue trims from its oldest end.
 */
#include <picta/core/lock_mechanism.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <picta/core/event.h>
#include <picta/core/lockable_queue.h>

namespace basalt {
namespace {

// Needs a thread of its own, since the holder's own attempt would succeed. It releases what it
// gets, leaving the lock as found.
bool TryLockElsewhere(ZoLockMechanism& lock) {
  bool locked = false;
  std::thread([&] {
    locked = lock.Lock(false);
    if (locked) lock.Unlock();
  }).join();
  return locked;
}

TEST(LockMechanism, TheHolderLocksAgainAndMustUnlockAsOften) {
  ZoLockMechanism lock;
  ASSERT_TRUE(lock.Lock(true));
  ASSERT_TRUE(lock.Lock(false));
  EXPECT_FALSE(TryLockElsewhere(lock));
  lock.Unlock();
  EXPECT_FALSE(TryLockElsewhere(lock));

  ZoEvent attempting;
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    attempting.Set();
    acquired = lock.Lock(true);
    lock.Unlock();
  });
  attempting.Wait();
  // Holds however far the waiter has got, because one of the two locks is still held.
  EXPECT_FALSE(acquired);
  lock.Unlock();
  waiter.join();
  EXPECT_TRUE(acquired);
  EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(LockableQueue, TrimToFreesTheOldestElements) {
  lockable_queue<char*> queue;
  for (char c : {'a', 'b', 'c'}) queue.push(new char[2]{c, 0});
  queue.TrimTo(3);
  EXPECT_EQ(queue.size(), 3u);
  queue.TrimTo(1);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front()[0], 'c');
  queue.TrimTo(0);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace basalt
