// A diagnostics sink for tests: formats and keeps every report while it is installed.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <picta/core/debugger.h>

namespace picta::test {

struct Report {
  int channel;
  int level;
  std::string message;
};

class RecordingDebugger : public basalt::ZoDebugger {
 public:
  // Installing returns the sink that was active before, and the destructor puts it back. Nested
  // recorders must therefore end in reverse order.
  RecordingDebugger() : previous_(basalt::InstallDebugger(this)) {}
  ~RecordingDebugger() { basalt::InstallDebugger(previous_); }
  RecordingDebugger(const RecordingDebugger&) = delete;
  RecordingDebugger& operator=(const RecordingDebugger&) = delete;

  bool Output(std::int32_t channel, std::int32_t level, const char* format, ...) override {
    // A message longer than 1023 characters is cut. Each call formats into its own buffer, so the
    // lock is needed only for the append.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back({channel, level, buffer});
    return true;
  }

  const char* LevelName(std::uint32_t level) const override { return previous_->LevelName(level); }

  // Returns a copy made under the lock, so a test can walk through it while other threads are
  // still reporting.
  std::vector<Report> Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 private:
  basalt::ZoDebugger* previous_;
  mutable std::mutex mutex_;
  std::vector<Report> reports_;
};

}  // namespace picta::test
