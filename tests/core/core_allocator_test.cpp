#include <picta/core/core_allocator.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <picta/core/debugger.h>
#include <picta/platform/os/thread.h>
#include "support/recording_debugger.h"

namespace {

TEST(CoreAllocator, ZeroBytesGiveAValidBlock) {
  void* block = core_malloc(0, 16);
  ASSERT_NE(block, nullptr);
  core_free(block);
  core_free(nullptr);
}

TEST(CoreAllocator, HonoursAlignment) {
  for (std::uint32_t alignment : {1u, 8u, 16u, 64u, 4096u}) {
    void* block = core_malloc(100, alignment);
    ASSERT_NE(block, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(address % (alignment < 16 ? 16 : alignment), 0u) << alignment;
    std::memset(block, 0xAB, 100);
    core_free(block);
  }
}

TEST(CoreAllocator, FootprintFollowsBlocks) {
  const std::uint64_t before = core_footprint();
  void* block = core_malloc(1 << 20, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(core_footprint(), before + (1 << 20));
  core_free(block);
  EXPECT_EQ(core_footprint(), before);
}

TEST(CoreAllocator, LargestRequestFailsWithCriticalReport) {
  picta::test::RecordingDebugger sink;
  EXPECT_EQ(core_malloc(kCoreLargestRequest, 16), nullptr);
  EXPECT_EQ(core_malloc(std::uint64_t{1} << 40, 16), nullptr);
  const auto reports = sink.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].channel, 0);
  EXPECT_EQ(reports[0].level, 3);
  const std::string expected = "core_malloc failed, need 4194303 Kb, ";
  EXPECT_EQ(reports[0].message.substr(0, expected.size()), expected);
  EXPECT_NE(reports[0].message.find("Kb allocated so far - expect serious trouble"),
            std::string::npos);
}

TEST(CoreAllocator, JustBelowTheLimitIsGranted) {
  picta::test::RecordingDebugger sink;
  auto* block = static_cast<unsigned char*>(core_malloc(kCoreLargestRequest - 1, 16));
  ASSERT_NE(block, nullptr);
  block[0] = 1;
  block[kCoreLargestRequest - 2] = 2;
  core_free(block);
  EXPECT_TRUE(sink.Reports().empty());
}

TEST(CoreAllocatorDeathTest, FailureAfterSinkShutdownIsSilent) {
  EXPECT_EXIT(
      {
        basalt::ShutdownDebugger();
        std::_Exit(core_malloc(kCoreLargestRequest, 16) == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(CoreAllocator, ConcurrentUseKeepsBlocksIntact) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::atomic<int> corrupted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &corrupted] {
      std::vector<unsigned char*> held;
      for (int i = 0; i < kRounds; ++i) {
        const std::size_t size = 1 + (i * 37 + t * 11) % 700;
        auto* block = static_cast<unsigned char*>(core_malloc(size, 16));
        std::memset(block, t + 1, size);
        held.push_back(block);
        if (held.size() > 16) {
          unsigned char* old = held.front();
          if (old[0] != t + 1) ++corrupted;
          core_free(old);
          held.erase(held.begin());
        }
      }
      for (unsigned char* block : held) core_free(block);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(corrupted.load(), 0);
}

TEST(SpinLock, ExcludesAndRecordsOwner) {
  basalt::ZoSpinLock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100000; ++i) {
        basalt::ZoSpinLockGuard guard(lock);
        ++counter;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 400000);
  lock.Lock();
  EXPECT_EQ(lock.OwnerThread.load(), picta::os::CurrentThreadId());
  EXPECT_EQ(lock.Locked.load(), 1);
  lock.Unlock();
  EXPECT_EQ(lock.Locked.load(), 0);
  EXPECT_EQ(lock.OwnerThread.load(), picta::os::CurrentThreadId());
}

}  // namespace
