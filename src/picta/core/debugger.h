// The process-wide diagnostics sink that the core runtime reports its failures to.
#pragma once

#include <cstdint>

namespace basalt {

enum ZoDebugLevel : std::int32_t {
  DEBUG_LEVEL_INFORMATION = 0,
  DEBUG_LEVEL_WARNING = 1,
  DEBUG_LEVEL_ERROR = 2,
  DEBUG_LEVEL_CRITICAL_ERROR = 3,
};

class ZoDebugger {
 public:
  virtual bool Output(std::int32_t channel, std::int32_t level, const char* format, ...) = 0;
  virtual const char* LevelName(std::uint32_t level) const = 0;

 protected:
  ~ZoDebugger() = default;
};

// The library's own sink: it accepts every report and discards it.
class ZoPCDebugger : public ZoDebugger {
 public:
  bool Output(std::int32_t channel, std::int32_t level, const char* format, ...) override;
  const char* LevelName(std::uint32_t level) const override;
};

// The current sink; null once the sink has been shut down at exit.
ZoDebugger* GetDebugger();

// Makes sink the current one and returns the previous; null restores the library's own sink.
// Lets a host (or a test) observe what the library reports. It waits for reports in flight,
// so that once it returns the previous sink is never called again and may be deleted. A sink
// must not install another from its own Output.
ZoDebugger* InstallDebugger(ZoDebugger* sink);

// Detaches the sink, once; later reports are ignored.
void ShutdownDebugger();

// Holds the current sink for one report: InstallDebugger cannot replace it until the lease
// ends. Leases on one thread nest, so a sink whose Output reports again does not block.
class ZoSinkLease {
 public:
  ZoSinkLease();
  ~ZoSinkLease();
  ZoSinkLease(const ZoSinkLease&) = delete;
  ZoSinkLease& operator=(const ZoSinkLease&) = delete;

  ZoDebugger* Sink() const { return sink_; }

 private:
  ZoDebugger* sink_;
};

// Sends a report on channel 0 to the current sink, if there still is one.
template <class... Args>
void Report(std::int32_t level, const char* format, Args... args) {
  const ZoSinkLease lease;
  if (ZoDebugger* sink = lease.Sink()) sink->Output(0, level, format, args...);
}

}  // namespace basalt
