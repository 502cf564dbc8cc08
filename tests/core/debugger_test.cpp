/*
 * Tests the process-wide debugger sink: its level names, replacing it, reporting through it and
 * shutting it down. InstallDebugger returns the sink it replaces, and the tests put that one back
 * before their own sink dies, since Report reaches whichever sink is installed. The main rule
 * under test is that once InstallDebugger has returned, no thread is still inside the old sink, so
 * its owner may delete it.
 */
#include <picta/core/debugger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/recording_debugger.h"

namespace {

TEST(Debugger, LevelNames) {
  const basalt::ZoDebugger* sink = basalt::GetDebugger();
  ASSERT_NE(sink, nullptr);
  EXPECT_STREQ(sink->LevelName(0), "Information");
  EXPECT_STREQ(sink->LevelName(1), "Warning");
  EXPECT_STREQ(sink->LevelName(2), "Error");
  EXPECT_STREQ(sink->LevelName(3), "Critical Error");
  EXPECT_STREQ(sink->LevelName(4), "[Unknown Level]");
  // The largest 32-bit value is what a level of -1 becomes when converted to unsigned.
  EXPECT_STREQ(sink->LevelName(4294967295u), "[Unknown Level]");
}

TEST(Debugger, OwnSinkNeverReadsTheFormat) {
  basalt::ZoPCDebugger sink;
  // Missing arguments would crash a sink that formats.
  EXPECT_TRUE(sink.Output(0, 3, "%s %s %s %n"));
}

TEST(Debugger, InstalledSinkSeesReportsUntilRemoved) {
  basalt::ZoDebugger* own = basalt::GetDebugger();
  {
    picta::test::RecordingDebugger sink;
    EXPECT_EQ(basalt::GetDebugger(), &sink);
    basalt::Report(1, "value %d", 42);
    ASSERT_EQ(sink.Reports().size(), 1u);
    EXPECT_EQ(sink.Reports()[0].level, 1);
    EXPECT_EQ(sink.Reports()[0].message, "value 42");
  }
  EXPECT_EQ(basalt::GetDebugger(), own);
}

// Counts calls that reach it after its replacement returned, or that are still running then.
class RetiringSink final : public basalt::ZoDebugger {
 public:
  bool Output(std::int32_t, std::int32_t, const char*, ...) override {
    // A call counted here began after the replacement returned; the second check, after the sleep,
    // catches one that began earlier and was still running.
    if (retired_.load()) late_.fetch_add(1);
    ++calls_;
    // Widens the window in which a replacement could return while this call is running.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (retired_.load()) late_.fetch_add(1);
    return true;
  }
  const char* LevelName(std::uint32_t) const override { return ""; }

  void Retire() { retired_.store(true); }
  int Late() const { return late_.load(); }
  int Calls() const { return calls_.load(); }

 private:
  std::atomic<bool> retired_{false};
  std::atomic<int> late_{0};
  std::atomic<int> calls_{0};
};

TEST(Debugger, ReplacedSinkIsNeverCalledAgain) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> reporters;
  for (int t = 0; t < 4; ++t) {
    reporters.emplace_back([&stop] {
      while (!stop.load()) basalt::Report(1, "busy");
    });
  }
  basalt::ZoDebugger* own = nullptr;
  int late = 0;
  int calls = 0;
  for (int round = 0; round < 40; ++round) {
    auto* sink = new RetiringSink;
    basalt::ZoDebugger* previous = basalt::InstallDebugger(sink);
    // Only the first round may set own, so that each round restores the debugger found at the
    // start.
    if (own == nullptr) own = previous;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The order matters: the sink is retired after this call returns, so a late count means that
    // the exchange did not wait for a running Output.
    basalt::InstallDebugger(own);
    sink->Retire();
    // Give a late call the time to show itself, then delete the sink as a host would.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    late += sink->Late();
    calls += sink->Calls();
    delete sink;
  }
  stop.store(true);
  for (std::thread& t : reporters) t.join();
  // Without this the test would also pass if no report had ever reached a sink.
  EXPECT_GT(calls, 0);
  EXPECT_EQ(late, 0);
}

TEST(Debugger, SinkMayReportFromItsOwnOutput) {
  // Its Output reports again on the same thread, which must not wait for itself.
  class EchoSink : public basalt::ZoDebugger {
   public:
    bool Output(std::int32_t, std::int32_t level, const char*, ...) override {
      ++calls;
      // Only level 2 echoes, and the echo has level 1, so the nesting ends after one step: one
      // call for "first" and one for "echo" make 2.
      if (level == 2) basalt::Report(1, "echo");
      return true;
    }
    const char* LevelName(std::uint32_t) const override { return ""; }
    int calls = 0;
  } sink;
  basalt::ZoDebugger* previous = basalt::InstallDebugger(&sink);
  basalt::Report(2, "first");
  basalt::InstallDebugger(previous);
  EXPECT_EQ(sink.calls, 2);
}

// Shutdown cannot be undone for the other tests, so it runs in a child process. Exit code 1 means
// a debugger was still there, and a crash in Report would also fail the test.
TEST(DebuggerDeathTest, ReportsAfterShutdownAreIgnored) {
  EXPECT_EXIT(
      {
        basalt::ShutdownDebugger();
        if (basalt::GetDebugger() != nullptr) std::_Exit(1);
        basalt::Report(3, "after shutdown %d", 1);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
