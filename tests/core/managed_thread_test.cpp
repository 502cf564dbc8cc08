/*
 * Runs ZoManagedSingleShotThread through a normal callback, a throwing one, a failed creation and
 * one that will not end. Callbacks get a pointer to the test's counter or event, and a
 * RecordingDebugger collects what the class reports.
 */
#include <picta/core/managed_thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <picta/platform/os/thread.h>
#include "support/recording_debugger.h"

namespace basalt {
namespace {

std::int32_t CountCall(void* data) {
  ++*static_cast<std::atomic<int>*>(data);
  return 7;
}

std::int32_t Throw(void* data) {
  // Counted before the throw, so both callbacks can be held to exactly one call.
  ++*static_cast<std::atomic<int>*>(data);
  throw std::runtime_error("callback failed");
}

TEST(ManagedSingleShotThread, RunsItsCallbackOnceAndSignalsFinished) {
  for (ZoThreadFunction function : {CountCall, Throw}) {
    picta::test::RecordingDebugger debugger;
    std::atomic<int> calls{0};
    {
      ZoManagedSingleShotThread thread(function, &calls);
      ASSERT_TRUE(thread.Started());
      EXPECT_TRUE(thread.WaitFinished());
      EXPECT_TRUE(thread.Finished());
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(debugger.Reports().empty());
  }
}

TEST(ManagedSingleShotThread, AThreadThatCannotBeCreatedIsNeverTakenForFinished) {
  std::atomic<int> calls{0};
  // Only the first creation fails, so the second object shows that the failure does not stick.
  FailNextThreadCreations(1);
  {
    ZoManagedSingleShotThread failed(CountCall, &calls);
    EXPECT_FALSE(failed.Started());
    EXPECT_FALSE(failed.WaitFinished());
    EXPECT_FALSE(failed.Finished());
    ZoManagedSingleShotThread next(CountCall, &calls);
    EXPECT_TRUE(next.Started());
    EXPECT_TRUE(next.WaitFinished());
  }
  EXPECT_EQ(calls, 1);
}

std::int32_t WaitForRelease(void* data) {
  static_cast<ZoEvent*>(data)->Wait();
  return 0;
}

// Takes ten seconds: the destructor's patience is part of what is tested. Only a lower bound
// is checked, which a slow machine cannot break.
TEST(ManagedSingleShotThread, AnUnresponsiveThreadIsReportedAndThenWaitedFor) {
  picta::test::RecordingDebugger debugger;
  ZoEvent release;
  auto thread = std::make_unique<ZoManagedSingleShotThread>(WaitForRelease, &release);
  std::atomic<bool> destroyed{false};
  const auto start = std::chrono::steady_clock::now();
  // The destructor blocks until the callback returns, so it runs on a thread of its own while this
  // one watches for the report and then sets release.
  std::thread destroyer([&] {
    thread.reset();
    destroyed = true;
  });
  while (debugger.Reports().empty()) picta::os::SleepMilliseconds(50);
  const auto reportedAfter = std::chrono::steady_clock::now() - start;
  EXPECT_GE(reportedAfter, std::chrono::milliseconds(10000)) << "reported before its patience ran out";
  // The report alone does not end the destructor: the callback still uses release, which lives on
  // this stack.
  EXPECT_FALSE(destroyed);
  release.Set();
  destroyer.join();
  ASSERT_EQ(debugger.Reports().size(), 1u);
  EXPECT_EQ(debugger.Reports()[0].channel, 0);
  EXPECT_EQ(debugger.Reports()[0].level, 2);
  EXPECT_EQ(debugger.Reports()[0].message, "Had to terminate unresponsive thread");
}

}  // namespace
}  // namespace basalt
