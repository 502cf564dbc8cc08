#include <picta/core/conversion.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <picta/core/lockable_queue.h>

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
