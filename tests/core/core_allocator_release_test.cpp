// Large blocks are given back to the system by a thread of the allocator's own; the record
// must not wait for it, and blocks freed from many threads at once must each go back once.
#include <picta/core/core_allocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(CoreAllocatorRelease, LargeBlocksLeaveTheRecordWhenFreed) {
  // More blocks than can wait at once, so that some are released by their callers.
  constexpr int kBlocks = 24;
  constexpr std::uint64_t kBytes = std::uint64_t{17} << 20;
  const std::uint64_t before = core_footprint();
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      void* block = core_malloc(kBytes + static_cast<std::uint64_t>(i), 64);
      ASSERT_NE(block, nullptr);
      std::memset(block, i, 4096);
      blocks.push_back(block);
    }
    EXPECT_GE(core_footprint(), before + kBlocks * kBytes);
    std::vector<std::thread> freeing;
    for (int t = 0; t < 4; ++t) {
      freeing.emplace_back([&blocks, t] {
        for (std::size_t i = static_cast<std::size_t>(t); i < blocks.size(); i += 4) {
          core_free(blocks[i]);
        }
      });
    }
    for (std::thread& thread : freeing) thread.join();
    EXPECT_EQ(core_footprint(), before) << "round " << round;
  }
}

}  // namespace
