#include <picta/core/debugger.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace basalt {
namespace {

std::atomic<ZoDebugger*> g_installed{nullptr};
std::atomic<bool> g_shut_down{false};
thread_local int t_lease_depth = 0;

struct SinkOwner {
  ZoPCDebugger sink;
  ~SinkOwner() { ShutdownDebugger(); }
};

// Reports in flight, and whether a replacement is waiting for them to end. A waiting
// replacement holds new reports back, so that a steady stream of them cannot starve it.
// Never destroyed, since reports may still come during exit.
struct InFlight {
  std::mutex mutex;
  std::condition_variable changed;
  int reports = 0;
  bool replacing = false;
};

InFlight& Flight() {
  static InFlight& flight = *new InFlight;
  return flight;
}

ZoPCDebugger* OwnSink() {
  static SinkOwner owner;
  return &owner.sink;
}

}  // namespace

bool ZoPCDebugger::Output(std::int32_t, std::int32_t, const char*, ...) { return true; }

const char* ZoPCDebugger::LevelName(std::uint32_t level) const {
  static constexpr const char* names[] = {"Information", "Warning", "Error", "Critical Error"};
  return level < 4 ? names[level] : "[Unknown Level]";
}

ZoDebugger* GetDebugger() {
  if (g_shut_down.load(std::memory_order_acquire)) return nullptr;
  if (ZoDebugger* installed = g_installed.load(std::memory_order_acquire)) return installed;
  return OwnSink();
}

ZoDebugger* InstallDebugger(ZoDebugger* sink) {
  InFlight& f = Flight();
  std::unique_lock<std::mutex> lock(f.mutex);
  f.changed.wait(lock, [&f] { return !f.replacing; });
  f.replacing = true;
  f.changed.wait(lock, [&f] { return f.reports == 0; });
  ZoDebugger* previous = g_installed.exchange(sink, std::memory_order_acq_rel);
  f.replacing = false;
  f.changed.notify_all();
  return previous != nullptr ? previous : OwnSink();
}

ZoSinkLease::ZoSinkLease() {
  if (t_lease_depth++ == 0) {
    InFlight& f = Flight();
    std::unique_lock<std::mutex> lock(f.mutex);
    f.changed.wait(lock, [&f] { return !f.replacing; });
    ++f.reports;
  }
  sink_ = GetDebugger();
}

ZoSinkLease::~ZoSinkLease() {
  if (--t_lease_depth != 0) return;
  InFlight& f = Flight();
  const std::lock_guard<std::mutex> lock(f.mutex);
  if (--f.reports == 0) f.changed.notify_all();
}

void ShutdownDebugger() { g_shut_down.store(true, std::memory_order_release); }

}  // namespace basalt
