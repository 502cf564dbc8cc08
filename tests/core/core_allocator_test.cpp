#include <picta/core/core_allocator.h>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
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

// Large alignments are asked for by the file copy (16384); an alignment that is no power of
// two is rounded up to the next one.
TEST(CoreAllocator, HonoursAlignment) {
  // Pairs the alignment asked for with the one the address must have: 24 is no power of two and
  // becomes 32, while 0, 1 and 8 still give 16.
  const struct {
    std::uint32_t asked;
    std::uint64_t multiple;
  } cases[] = {{0, 16},       {1, 16},       {8, 16},         {16, 16},         {24, 32},
               {64, 64},      {4096, 4096},  {8192, 8192},    {16384, 16384},   {65536, 65536},
               {1u << 20, 1u << 20}};
  const std::uint64_t before = core_footprint();
  picta::test::RecordingDebugger sink;
  for (const auto& c : cases) {
    // Several blocks at once, so that one lucky address proves nothing.
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) {
      void* block = core_malloc(100 + i, c.asked);
      ASSERT_NE(block, nullptr) << c.asked;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.multiple, 0u) << c.asked;
      std::memset(block, 0xAB, 100 + i);
      blocks.push_back(block);
    }
    for (void* block : blocks) core_free(block);
  }
  EXPECT_EQ(core_footprint(), before);
  EXPECT_TRUE(sink.Reports().empty());
}

TEST(CoreAllocator, FootprintFollowsBlocks) {
  const std::uint64_t before = core_footprint();
  void* block = core_malloc(1 << 20, 16);
  ASSERT_NE(block, nullptr);
  // At least, not exactly, so that the allocator may count more than the bytes asked for. After
  // the free the figure must match exactly.
  EXPECT_GE(core_footprint(), before + (1 << 20));
  core_free(block);
  EXPECT_EQ(core_footprint(), before);
}

TEST(CoreAllocator, LargestRequestFailsWithCriticalReport) {
  picta::test::RecordingDebugger sink;
  EXPECT_EQ(core_malloc(kCoreLargestRequest, 16), nullptr);
  EXPECT_EQ(core_malloc(std::uint64_t{1} << 40, 16), nullptr);
  EXPECT_EQ(core_malloc(std::uint64_t{1} << 62, 16), nullptr);
  const auto reports = sink.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].channel, 0);
  EXPECT_EQ(reports[0].level, 3);
  const char* needs[] = {"need 4194303 Kb, ", "need 1073741824 Kb, ", "need 4503599627370496 Kb, "};
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::string expected = std::string("core_malloc failed, ") + needs[i];
    EXPECT_EQ(reports[i].message.substr(0, expected.size()), expected) << reports[i].message;
  }
  EXPECT_NE(reports[0].message.find("Kb allocated so far - expect serious trouble"),
            std::string::npos);
}

// An alignment is honoured by reserving as many bytes again, so the largest are refused.
TEST(CoreAllocator, AlignmentsAboveTheBoundAreRefused) {
  const std::uint64_t before = core_footprint();
  picta::test::RecordingDebugger sink;
  for (const std::uint32_t alignment : {kCoreLargestAlignment + 1, 1u << 31, 0xFFFFFFFFu}) {
    EXPECT_EQ(core_malloc(10, alignment), nullptr) << alignment;
  }
  EXPECT_EQ(sink.Reports().size(), 3u);
  EXPECT_EQ(core_footprint(), before);
  void* block = core_malloc(10, kCoreLargestAlignment);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kCoreLargestAlignment, 0u);
  core_free(block);
}

// Bytes of the process that are resident, from /proc/self/statm; 0 when unknown.
std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Large freed blocks leave the process at once, also after a larger one was freed first (the
// system allocator then keeps blocks below that size for reuse).
TEST(CoreAllocator, FreedLargeBlocksGoBackToTheSystem) {
  void* first = core_malloc(20u << 20, 16);
  ASSERT_NE(first, nullptr);
  std::memset(first, 1, 20u << 20);
  core_free(first);
  const struct {
    std::uint64_t size;
    int count;
  } cases[] = {{3u << 20, 8}, {256u << 10, 96}, {300u << 10, 80}};
  for (const auto& c : cases) {
    const std::uint64_t before = ResidentBytes();
    ASSERT_NE(before, 0u);
    std::vector<void*> blocks;
    for (int i = 0; i < c.count; ++i) {
      blocks.push_back(core_malloc(c.size, 16));
      ASSERT_NE(blocks.back(), nullptr);
      std::memset(blocks.back(), 2, c.size);
    }
    const std::uint64_t held = c.size * static_cast<std::uint64_t>(c.count);
    EXPECT_GE(ResidentBytes(), before + held * 3 / 4) << c.size;
    for (void* block : blocks) core_free(block);
    EXPECT_LT(ResidentBytes(), before + held / 4) << c.size << " x " << c.count;
  }
}

// The address space the process holds now, the block and some room; 0 where it is unknown.
std::uint64_t AddressSpaceNeededFor(std::uint64_t bytes) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  // The first number in statm counts pages. With 1000 pages of 4096 bytes and a block of 1 MiB the
  // result is 4096000 + 1048576 + 67108864 = 72253440 bytes.
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + bytes + (64u << 20);
}

TEST(CoreAllocator, JustBelowTheLimitIsGranted) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  const std::uint64_t needed = AddressSpaceNeededFor(kCoreLargestRequest);
  // Under a finite limit an unknown need also skips the test, since a refusal could then come from
  // the system and not from the allocator.
  if (limit.rlim_cur != RLIM_INFINITY && (needed == 0 || limit.rlim_cur < needed)) {
    GTEST_SKIP() << "RLIMIT_AS allows " << limit.rlim_cur << " bytes of address space; a block of "
                 << kCoreLargestRequest - 1 << " bytes needs about " << needed;
  }
  picta::test::RecordingDebugger sink;
  auto* block = static_cast<unsigned char*>(core_malloc(kCoreLargestRequest - 1, 16));
  ASSERT_NE(block, nullptr);
  block[0] = 1;
  // The block has kCoreLargestRequest - 1 bytes, so this is its last one. Writing just the two
  // ends shows that the range is usable without filling almost 4 GiB.
  block[kCoreLargestRequest - 2] = 2;
  core_free(block);
  EXPECT_TRUE(sink.Reports().empty());
}

// The shutdown happens in the death test's child process, so the other tests keep their debugger.
// The exit code carries the answer: 0 when the request gave null.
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
  // Each thread fills its blocks with its own number plus one, so a block shared by two threads
  // shows a foreign byte. Sizes run from 1 to 700: i = 10 and t = 1 give 1 + 381 = 382.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &corrupted] {
      std::vector<unsigned char*> held;
      for (int i = 0; i < kRounds; ++i) {
        const std::size_t size = 1 + (i * 37 + t * 11) % 700;
        auto* block = static_cast<unsigned char*>(core_malloc(size, 16));
        std::memset(block, t + 1, size);
        held.push_back(block);
        // Keeping 16 blocks alive between rounds makes the threads' blocks overlap in time;
        // freeing the oldest first mixes releases with new requests.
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

// The flags of the mapping that holds address, from /proc/self/smaps; empty when not found.
std::string MappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    // A mapping starts with a line such as "7f00-7f80 rw-p", and its VmFlags line follows further
    // down, so inside must last across lines. "AnonHugePages:" also begins with a hex digit, but
    // no dash follows it, so it does not count as a new mapping.
    if (range >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

// Whole pictures are written soon after they are made; huge pages spare most of their faults.
TEST(CoreAllocator, LargeBlocksAskForHugePages) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  for (const std::uint64_t size : {std::uint64_t{4} << 20, std::uint64_t{96000000}}) {
    auto* block = static_cast<unsigned char*>(core_malloc(size, 16));
    ASSERT_NE(block, nullptr);
    // The middle is looked up because the pages at a block's ends may belong to a mapping without
    // the advice.
    const std::string flags = MappingFlags(block + size / 2);
    // The kernel shows "hg" for a mapping that was advised to use huge pages.
    EXPECT_NE(flags.find(" hg"), std::string::npos) << size << ": " << flags;
    core_free(block);
  }
}

// The advice never touches bytes: blocks around the threshold, made and released among each
// other, keep what was written into them.
TEST(CoreAllocator, AdvisedBlocksKeepTheirBytesBesideOthers) {
  const std::uint64_t sizes[] = {(std::uint64_t{4} << 20) - 1, std::uint64_t{4} << 20,
                                 (std::uint64_t{4} << 20) + 4097, 100, 9000001, 65536};
  std::vector<unsigned char*> blocks;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      // The alignment doubles with the index, from 16 for the first size to 512 for the sixth.
      auto* block = static_cast<unsigned char*>(core_malloc(sizes[i], 16 << i));
      ASSERT_NE(block, nullptr);
      std::memset(block, static_cast<int>(i + 1), sizes[i]);
      blocks.push_back(block);
    }
    // Free every other block, so that the next round's blocks reuse their room.
    for (std::size_t i = blocks.size() - std::size(sizes); i < blocks.size(); i += 2) {
      core_free(blocks[i]);
      blocks[i] = nullptr;
    }
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b] == nullptr) continue;
    const std::size_t i = b % std::size(sizes);
    // A step just under 4096 samples every 4 KiB page; the last byte is checked separately because
    // the steps may miss it.
    for (std::uint64_t at = 0; at < sizes[i]; at += 4093) {
      ASSERT_EQ(blocks[b][at], i + 1) << sizes[i] << " at " << at;
    }
    ASSERT_EQ(blocks[b][sizes[i] - 1], i + 1) << sizes[i];
    core_free(blocks[b]);
  }
}

TEST(SpinLock, ExcludesAndRecordsOwner) {
  basalt::ZoSpinLock lock;
  long counter = 0;
  std::atomic<int> holders{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100000; ++i) {
        basalt::ZoSpinLockGuard guard(lock);
        // A section long enough that two holders let in at once see each other, and that the
        // other threads pile up waiting for it.
        holders.fetch_add(1);
        const long seen = counter;
        for (int check = 0; check < 64; ++check) {
          if (holders.load() != 1) {
            ++overlaps;
            break;
          }
        }
        counter = seen + 1;
        holders.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, 400000);
  lock.Lock();
  EXPECT_EQ(lock.OwnerThread.load(), picta::os::CurrentThreadId());
  EXPECT_EQ(lock.Locked.load(), 1);
  lock.Unlock();
  EXPECT_EQ(lock.Locked.load(), 0);
  EXPECT_EQ(lock.OwnerThread.load(), picta::os::CurrentThreadId());
}

}  // namespace
