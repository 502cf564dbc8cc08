/// @file
/// The process-wide diagnostics sink that the library reports its failures to. The library's
/// own sink discards every report; a host that wants to see them installs a sink of its own.
#pragma once

#include <cstdint>

namespace basalt {

/// How grave a report is.
enum ZoDebugLevel : std::int32_t {
  /// Something worth knowing; nothing failed.
  DEBUG_LEVEL_INFORMATION = 0,
  /// A step failed and the call goes on or returns its failure (a short read or write).
  DEBUG_LEVEL_WARNING = 1,
  /// A call failed in a way its caller cannot see from the result alone (a worker thread that
  /// did not answer in time).
  DEBUG_LEVEL_ERROR = 2,
  /// Memory could not be had; the call that needed it fails.
  DEBUG_LEVEL_CRITICAL_ERROR = 3,
};

/// A diagnostics sink: receives the library's reports, from any thread and possibly from
/// several at once. Sinks are never deleted through this class.
class ZoDebugger {
 public:
  /// Takes one report: level is a ZoDebugLevel, and format with the arguments after it is a
  /// printf-style message. The library always reports on channel 0 and ignores the result;
  /// true means the sink took the report.
  virtual bool Output(std::int32_t channel, std::int32_t level, const char* format, ...) = 0;
  /// A display name for a ZoDebugLevel value; the text stays valid while the sink lives.
  virtual const char* LevelName(std::uint32_t level) const = 0;

 protected:
  /// Not deleted through a sink pointer: the installer owns its sink.
  ~ZoDebugger() = default;
};

/// The library's own sink: it accepts every report and discards it.
class ZoPCDebugger : public ZoDebugger {
 public:
  /// Discards the report and returns true.
  bool Output(std::int32_t channel, std::int32_t level, const char* format, ...) override;
  /// "Information", "Warning", "Error", "Critical Error" for levels 0 to 3, else
  /// "[Unknown Level]".
  const char* LevelName(std::uint32_t level) const override;
};

/// The current sink; null once the sink has been shut down at exit.
ZoDebugger* GetDebugger();

/// Makes sink the current one and returns the previous; null restores the library's own sink.
/// Lets a host (or a test) observe what the library reports. It waits for reports in flight,
/// so that once it returns the previous sink is never called again and may be deleted. A sink
/// must not install another from its own Output. The installed sink must live until it is
/// replaced or the process ends.
ZoDebugger* InstallDebugger(ZoDebugger* sink);

/// Detaches the sink, for good: GetDebugger gives null and later reports are dropped. Runs by
/// itself at exit; a host calls it only to silence the library early.
void ShutdownDebugger();

/// Holds the current sink for one report: InstallDebugger cannot replace it until the lease
/// ends. Leases on one thread nest, so a sink whose Output reports again does not block.
class ZoSinkLease {
 public:
  /// Takes the current sink, first waiting while a replacement is being installed.
  ZoSinkLease();
  /// Ends the lease; the last one to end lets a waiting InstallDebugger go on.
  ~ZoSinkLease();
  ZoSinkLease(const ZoSinkLease&) = delete;
  ZoSinkLease& operator=(const ZoSinkLease&) = delete;

  /// The sink held, or null once the sink has been shut down.
  ZoDebugger* Sink() const { return sink_; }

 private:
  ZoDebugger* sink_;
};

/// Sends a report on channel 0 to the current sink, if there still is one.
template <class... Args>
void Report(std::int32_t level, const char* format, Args... args) {
  const ZoSinkLease lease;
  if (ZoDebugger* sink = lease.Sink()) sink->Output(0, level, format, args...);
}

}  // namespace basalt
