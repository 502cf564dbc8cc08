// Worker threads that run one callback on one data block and signal when it is done.
#pragma once

#include <cstdint>
#include <thread>

#include <picta/core/event.h>

namespace basalt {

// The work of a thread; its result is ignored.
using ZoThreadFunction = std::int32_t (*)(void* data);

// A thread object is created running. New threads inherit the creator's scheduling.
// Threads are never killed: the destructor waits for the thread, reporting one that is late.
class ZoManagedThread {
 public:
  virtual ~ZoManagedThread();
  ZoManagedThread(const ZoManagedThread&) = delete;
  ZoManagedThread& operator=(const ZoManagedThread&) = delete;

  // False when the system could not create the thread: its work will never run, and the
  // creator has to do it some other way.
  bool Started() const { return thread_.joinable(); }
  bool Finished() const { return finished_.IsSet(); }
  // Blocks until the work is done; false at once when the thread never started.
  bool WaitFinished() const;

 protected:
  // entry runs on the new thread with this object; it must end by calling SignalFinished.
  ZoManagedThread(ZoThreadFunction function, void* data, void (*entry)(ZoManagedThread& thread));

  // Runs Function (Data); an exception escaping it is caught and dropped.
  void RunFunction();
  void SignalFinished() { finished_.Set(); }
  // The single-shot entry. It touches only this base part, which is complete before the thread
  // starts; a derived part may still be under construction.
  static void RunOnce(ZoManagedThread& thread);

 private:
  ZoThreadFunction function_;
  void* data_;
  ZoEvent finished_;
  std::thread thread_;
};

// Runs Function (Data) once, at once.
class ZoManagedSingleShotThread : public ZoManagedThread {
 public:
  ZoManagedSingleShotThread(ZoThreadFunction function, void* data);
};

// Makes the next count thread creations fail as if the system had no threads left, so that
// tests can exercise what creators do then.
void FailNextThreadCreations(std::uint32_t count);

}  // namespace basalt
