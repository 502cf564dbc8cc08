#include <IlmThreadPool.h>
#include <ImfThreading.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <picta/core/managed_thread.h>
#include <picta/files/exr/exr_threads.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/processors.h>
#include "support/fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

using HDR = ZoBitmap::ZoRGBAHDR;

// Sets the calling thread's limit for one scope.
class Budget {
 public:
  explicit Budget(std::uint32_t threads) : before_(ZoBitmap::MaxThreads(true)) {
    ZoBitmap::MaxThreads(threads, true);
  }
  ~Budget() { ZoBitmap::MaxThreads(before_, true); }

 private:
  std::uint32_t before_;
};

// A call that never returns cannot be joined: past the deadline the test program ends, failed,
// instead of hanging.
template <class Work>
void WithinDeadline(std::chrono::seconds deadline, Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(deadline) != std::future_status::ready) {
    std::fprintf(stderr, "OpenEXR calls still running after %llds: deadlocked\n",
                 static_cast<long long>(deadline.count()));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  done.get();
}

// What the tasks of one run saw: how many ran at once at most, and on which threads.
struct Census {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::thread::id caller;
};

class CountingTask : public IlmThread::Task {
 public:
  CountingTask(IlmThread::TaskGroup* group, Census& census) : Task(group), census_(census) {}

  void execute() override {
    const int now = ++census_.running;
    int most = census_.most.load();
    while (now > most && !census_.most.compare_exchange_weak(most, now)) {
    }
    {
      std::lock_guard<std::mutex> lock(census_.mutex);
      census_.threads.insert(std::this_thread::get_id());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    --census_.running;
    ++census_.done;
  }

 private:
  Census& census_;
};

constexpr int kTasks = 40;

// Queues the tasks through the library's pool, as its file classes do, inside one call on a
// thread of its own under that limit.
void RunThroughTheLibrary(const ExrLayout& layout, std::uint32_t limit, Census& census) {
  WithinDeadline(std::chrono::seconds(30), [&] {
    Budget budget(limit);
    census.caller = std::this_thread::get_id();
    ExrThreads threads(layout);
    IlmThread::TaskGroup group;  // waits for its tasks before the threads end
    for (int i = 0; i < kTasks; ++i) {
      IlmThread::ThreadPool::addGlobalTask(new CountingTask(&group, census));
    }
  });
}

const ExrLayout kManyChunks{1000, 64, 0};

TEST(ExrThreads, TasksRunOnNoMoreWorkersThanTheBudget) {
  const auto processors = static_cast<int>(os::AvailableProcessors());
  for (const std::uint32_t limit : {2u, 3u, 5u}) {
    SCOPED_TRACE(limit);
    Census census;
    RunThroughTheLibrary(kManyChunks, limit, census);
    EXPECT_EQ(census.done, kTasks);
    const int most = std::min(static_cast<int>(limit), processors);
    EXPECT_LE(census.most, most);
    EXPECT_LE(static_cast<int>(census.threads.size()), most);
    EXPECT_EQ(census.threads.count(census.caller), 0u);
    if (most > 1) {
      EXPECT_GT(census.most, 1);
    }
  }
}

TEST(ExrThreads, OneThreadOneChunkOrNoThreadToSpareRunsOnTheCaller) {
  const struct {
    const char* name;
    std::uint32_t limit;
    ExrLayout layout;
    std::uint32_t failedCreations;
  } cases[] = {
      {"budget of one", 1, kManyChunks, 0},
      {"a single chunk", 8, {1, 64, 0}, 0},
      {"chunks whose buffers fill the allowance", 8, {1000, kExrAllowance / 4, 0}, 0},
      {"no thread can be started", 8, kManyChunks, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    basalt::FailNextThreadCreations(c.failedCreations);
    Census census;
    RunThroughTheLibrary(c.layout, c.limit, census);
    basalt::FailNextThreadCreations(0);
    EXPECT_EQ(census.done, kTasks);
    EXPECT_EQ(census.most, 1);
    EXPECT_EQ(census.threads, std::set<std::thread::id>{census.caller});
  }
}

TEST(ExrThreads, TasksQueuedOutsideACallRunWhereTheyAreQueued) {
  { ExrThreads installs(kManyChunks); }
  Census census;
  {
    IlmThread::TaskGroup group;
    for (int i = 0; i < 3; ++i) {
      IlmThread::ThreadPool::addGlobalTask(new CountingTask(&group, census));
    }
    EXPECT_EQ(census.done, 3);
  }
  EXPECT_EQ(census.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ExrThreads, TheLibrarysPoolKeepsItsCountWhateverIsAsked) {
  { ExrThreads installs(kManyChunks); }
  EXPECT_EQ(Imf::globalThreadCount(), 0);
  // Asked by someone else, the pool neither grows threads of its own nor is replaced.
  Imf::setGlobalThreadCount(4);
  EXPECT_EQ(Imf::globalThreadCount(), 0);
  Census census;
  RunThroughTheLibrary(kManyChunks, 3, census);
  EXPECT_EQ(census.done, kTasks);
  EXPECT_LE(census.most, 3);
}

TEST(ExrThreads, FileThreadCountKeepsBuffersWithinChunksAndMemory) {
  const struct {
    std::int32_t budget;
    ExrLayout layout;
    int threads;
  } cases[] = {
      {1, {1000, 1024, 0}, 0},
      {8, {1, 1024, 0}, 0},           // one chunk: one buffer
      {8, {5, 1024, 0}, 2},           // four buffers for five chunks
      {8, {1000, 1024, 0}, 8},
      {16, {1000, 1024, 0}, 16},
      {8, {1000, 8u << 20, 0}, 1},    // buffers of 32 MiB: two fill the allowance
      {8, {1000, 8u << 20, 1u << 30}, 8},  // a picture of 1 GiB may have as much in buffers
      {8, {1000, 1u << 20, 16u << 20}, 6},  // what the allowance leaves beside the picture
      {8, {1000, 1u << 20, 40u << 20}, 5},  // or the picture's own size
      {8, {1000, kExrAllowance, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget << " " << c.layout.Chunks << " "
                                    << c.layout.ChunkBytes << " " << c.layout.PictureBytes);
    EXPECT_EQ(ExrFileThreads(c.budget, c.layout), c.threads);
  }
}

// Half floats that the picture holds exactly, different in every pixel of a row.
HDR Sample(std::int32_t x, std::int32_t y, std::int32_t seed) {
  return HDR(static_cast<float>((x + seed) % 512) / 4, static_cast<float>(y % 256) / 8, 0.5f,
             static_cast<float>(seed % 4) / 4);
}

bool SaveAndLoad(const std::string& path, std::int32_t width, std::int32_t height,
                 std::int32_t seed) {
  ZoBitmap bitmap;
  if (!bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, width, height)) return false;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) bitmap.PixelHDR(x, y, Sample(x, y, seed));
  }
  const std::u16string name = test::WidePath(path);
  ZoBitmap back;
  if (!bitmap.SaveEXR(name.c_str()) || !back.Load(name.c_str(), false) || back.Width != width ||
      back.Height != height) {
    return false;
  }
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (!(back.PixelHDR(x, y) == Sample(x, y, seed))) return false;
    }
  }
  return true;
}

TEST(ExrThreads, ManyThreadsUnderDifferentLimitsSaveAndLoadAtOnce) {
  test::ScratchFolder folder;
  constexpr int kCallers = 8;
  std::atomic<int> failures{0}, rounds{0};
  WithinDeadline(std::chrono::seconds(30), [&] {
    std::vector<std::thread> callers;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int i = 0; i < kCallers; ++i) {
      callers.emplace_back([&, i] {
        Budget budget(static_cast<std::uint32_t>(1 + i % 8));
        const std::string path = folder.Path("caller" + std::to_string(i) + ".exr");
        for (std::int32_t seed = i; std::chrono::steady_clock::now() < end; seed += kCallers) {
          // Ten chunks of 32 lines, and the picture's height changes with every round.
          if (!SaveAndLoad(path, 203, 300 + seed % 20, seed)) ++failures;
          ++rounds;
        }
      });
    }
    for (std::thread& caller : callers) caller.join();
  });
  EXPECT_EQ(failures, 0);
  EXPECT_GE(rounds, kCallers);
}

// Run in a child that the parent ends after the deadline, so that a hang fails the test.
template <class Work>
void InChild(std::chrono::seconds deadline, Work work) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(work() ? EXIT_SUCCESS : EXIT_FAILURE);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + deadline;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child still ran after " << deadline.count() << "s";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EXIT_SUCCESS);
}

TEST(ExrThreads, AChildAfterForkSavesAndLoads) {
  test::ScratchFolder folder;
  Budget budget(4);
  // The parent's calls have had threads before the fork.
  ASSERT_TRUE(SaveAndLoad(folder.Path("parent.exr"), 203, 320, 1));
  InChild(std::chrono::seconds(30), [&] {
    const Budget childBudget(4);
    return SaveAndLoad(folder.Path("child.exr"), 203, 320, 2) &&
           SaveAndLoad(folder.Path("child.exr"), 4000, 1, 3);
  });
  // And the parent's still work.
  EXPECT_TRUE(SaveAndLoad(folder.Path("parent.exr"), 203, 320, 4));
}

}  // namespace
}  // namespace picta
