#include <picta/core/debugger.h>

#include <gtest/gtest.h>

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
