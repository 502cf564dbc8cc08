#include <picta/core/conversion.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <picta/core/lockable_queue.h>
#include "core/allocation_probe.h"

namespace {

TEST(Conversion, NullAndEmpty) {
  EXPECT_EQ(basalt::ToWide(nullptr, true), nullptr);
  EXPECT_EQ(basalt::ToNarrow(nullptr, true), nullptr);
  const char16_t* w = basalt::ToWide("", true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[0], 0);
  const char* n = basalt::ToNarrow(u"", true);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n[0], 0);
}

TEST(Conversion, UnpooledResultBelongsToCaller) {
  char* n = basalt::ToNarrow(u"\u00B0C", false);
  EXPECT_STREQ(n, "\xC2\xB0" "C");
  delete[] n;
  char16_t* w = basalt::ToWide("\xFF", false);
  EXPECT_EQ(std::u16string(w), u"\uFFFD");
  delete[] w;
}

// A pooled result lives through 250 further conversions in its direction. The 251st frees it,
// which only a memory checker could see; here the survivor must still hold its text.
TEST(Conversion, PooledResultSurvives250FurtherConversions) {
  const char* kept = basalt::ToNarrow(u"kept text", true);
  const char16_t* kept_wide = basalt::ToWide("wide kept", true);
  for (int i = 0; i < 250; ++i) {
    const std::u16string text = u"filler " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    basalt::ToNarrow(text.c_str(), true);
  }
  EXPECT_STREQ(kept, "kept text");
  // Narrow conversions do not count against the wide pool.
  EXPECT_EQ(std::u16string(kept_wide), u"wide kept");
}

const void* PooledNarrow() { return basalt::ToNarrow(u"pooled", true); }
const void* PooledWide() { return basalt::ToWide("pooled", true); }

// Brings both pools to their bound, so that every later conversion trims exactly one.
void FillPools() {
  for (int i = 0; i < 251; ++i) {
    PooledNarrow();
    PooledWide();
  }
}

// Each conversion frees exactly the result made 251 conversions before it in its direction,
// however many the other direction makes in between.
TEST(Conversion, The251stFurtherConversionFreesTheOldestAndNothingNewer) {
  const struct {
    const char* name;
    std::function<const void*()> convert;
    std::function<const void*()> other;
  } directions[] = {{"narrow", PooledNarrow, PooledWide}, {"wide", PooledWide, PooledNarrow}};
  for (const auto& direction : directions) {
    SCOPED_TRACE(direction.name);
    FillPools();
    std::vector<const void*> results;
    results.reserve(300);
    picta::test::AllocationProbe probe;
    for (std::size_t i = 0; i < 300; ++i) {
      direction.other();
      probe.Clear();
      results.push_back(direction.convert());
      ASSERT_TRUE(probe.Complete());
      // Results still pooled are all alive, so their addresses are distinct.
      for (std::size_t back = 1; back <= 251 && back <= i; ++back) {
        ASSERT_EQ(probe.WasFreed(results[i - back]), back == 251)
            << "conversion " << i << ", result " << back << " conversions back";
      }
    }
  }
}

// A push that runs out of memory must neither leak its result nor leave the pool locked for
// every other thread.
TEST(Conversion, AFailedPushFreesItsResultAndReleasesThePool) {
  FillPools();
  bool threw = false;
  {
    picta::test::AllocationProbe probe;
    // The queue allocates now and then as it moves along; every attempt lets the conversion
    // itself succeed and fails whatever the push asks for.
    for (int attempt = 0; attempt < 4000 && !threw; ++attempt) {
      probe.Clear();
      delete[] basalt::ToNarrow(u"pooled", false);
      const auto ownAllocations = static_cast<long>(probe.Allocations());
      probe.Clear();
      probe.FailAfter(ownAllocations);
      try {
        PooledNarrow();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      probe.FailAfter(-1);
    }
    ASSERT_TRUE(threw) << "no push needed memory";
    EXPECT_EQ(probe.Outstanding(), 0u) << "the result that never reached the pool is freed";
  }
  // A held lock would block this thread for good; it is left behind rather than joined.
  const auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> converted = done->get_future();
  std::thread([done] { done->set_value(PooledNarrow() != nullptr); }).detach();
  ASSERT_EQ(converted.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "another thread's conversion is blocked";
  EXPECT_TRUE(converted.get());
}

// Other threads' pooled conversions may free a pooled result at any time, so concurrent
// callers use the owning conversions; the pools themselves must stay sound under contention.
TEST(Conversion, ConcurrentConversionsKeepPoolsSound) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        const std::string text = "thread " + std::to_string(t) + " " + std::to_string(i);
        EXPECT_NE(basalt::ToWide(text.c_str(), true), nullptr);
        EXPECT_EQ(basalt::NarrowCopyOf(basalt::WideCopy(text)), text);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(LockableQueue, TrimToFreesOldestFirst) {
  basalt::lockable_queue<char*> queue;
  for (int i = 0; i < 5; ++i) {
    char* text = new char[2]{static_cast<char>('0' + i), 0};
    queue.push(text);
  }
  queue.TrimTo(5);
  EXPECT_EQ(queue.size(), 5u);
  queue.TrimTo(2);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_STREQ(queue.front(), "3");
  queue.TrimTo(0);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
