#include <picta/core/debugger.h>

#include <atomic>

namespace basalt {
namespace {

std::atomic<ZoDebugger*> g_installed{nullptr};
std::atomic<bool> g_shut_down{false};

struct SinkOwner {
  ZoPCDebugger sink;
  ~SinkOwner() { ShutdownDebugger(); }
};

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
  ZoDebugger* previous = g_installed.exchange(sink, std::memory_order_acq_rel);
  return previous != nullptr ? previous : OwnSink();
}

void ShutdownDebugger() { g_shut_down.store(true, std::memory_order_release); }

}  // namespace basalt
