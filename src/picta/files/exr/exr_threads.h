// The threads of one OpenEXR read or write. The library hands every task to its one
// process-wide pool; that pool is given, once, a provider of ours that never resizes and runs
// each task on workers of the call that queued it, so that calls under different budgets never
// share threads, and a child after fork has no pool of its parent's to wait for.
#pragma once

#include <IlmThreadPool.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include <picta/core/managed_thread.h>
#include <picta/files/exr/exr_memory.h>
#include <picta/image/operation_area.h>

namespace picta {

// Lives around the construction, use and destruction of one file object, on the calling
// thread: the tasks that this thread queues meanwhile run on at most the thread budget's
// workers (OperationThreadBudget), started as tasks wait for them and joined at the end; with
// a budget of one, or when no thread can be started, they run on the calling thread.
class ExrThreads {
 public:
  explicit ExrThreads(const ExrLayout& layout);
  ~ExrThreads();
  ExrThreads(const ExrThreads&) = delete;
  ExrThreads& operator=(const ExrThreads&) = delete;

  // The thread count to construct the file with (ExrFileThreads).
  int FileThreads() const { return fileThreads_; }

  // Runs the task here or queues it for a worker; called by the provider.
  void Add(IlmThread::Task* task);

 private:
  static std::int32_t Work(void* threads);
  void StartWorker();

  ExrThreads* outer_;
  int fileThreads_ = 0;
  std::int32_t mostWorkers_ = 0;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<IlmThread::Task*> tasks_;
  std::size_t idle_ = 0;
  bool ending_ = false;
  std::int32_t started_ = 0;
  std::array<std::optional<basalt::ZoManagedSingleShotThread>, kMaxOperationSlices> workers_;
};

}  // namespace picta
