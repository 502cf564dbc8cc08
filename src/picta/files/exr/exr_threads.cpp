#include <picta/files/exr/exr_threads.h>

#include <algorithm>

namespace picta {
namespace {

thread_local ExrThreads* current_call = nullptr;

// As the library's own pool runs a task: the task is deleted before its group hears of it,
// since the group's owner may go on and free what the task's destructor still touches.
void RunTask(IlmThread::Task* task) {
  IlmThread::TaskGroup* group = task->group();
  try {
    task->execute();
  } catch (...) {
    // The library's tasks keep their own errors; one that escapes must still count as done,
    // or the owner would wait for its group forever.
  }
  delete task;
  if (group != nullptr) group->finishOneTask();
}

// Never resized: a count asked of the pool (other than its 0) is ignored, and 0 keeps the
// library from replacing it. Tasks queued outside our calls run where they are queued.
class CallProvider final : public IlmThread::ThreadPoolProvider {
 public:
  int numThreads() const override { return 0; }
  void setNumThreads(int) override {}
  void addTask(IlmThread::Task* task) override {
    if (current_call != nullptr) {
      current_call->Add(task);
    } else {
      RunTask(task);
    }
  }
  void finish() override {}
};

void InstallProvider() {
  static std::once_flag once;
  // The pool owns the provider from here on.
  std::call_once(once, [] {
    IlmThread::ThreadPool::globalThreadPool().setThreadProvider(new CallProvider);
  });
}

}  // namespace

ExrThreads::ExrThreads(const ExrLayout& layout)
    : outer_(current_call) {
  const std::int32_t budget = OperationThreadBudget();
  fileThreads_ = ExrFileThreads(budget, layout);
  // No more workers than chunks in flight; a file of one chunk at a time runs here.
  mostWorkers_ =
      fileThreads_ > 0 ? std::min({budget, 2 * fileThreads_, kMaxOperationSlices}) : 0;
  InstallProvider();
  current_call = this;
}

ExrThreads::~ExrThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  queued_.notify_all();
  // Each worker runs what is left in the queue before it ends; the destructors join them.
  for (std::optional<basalt::ZoManagedSingleShotThread>& worker : workers_) worker.reset();
  current_call = outer_;
}

void ExrThreads::Add(IlmThread::Task* task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(task);
    if (tasks_.size() > idle_ && started_ < mostWorkers_) StartWorker();
    if (started_ > 0) {
      queued_.notify_one();
      return;
    }
    tasks_.pop_back();
  }
  RunTask(task);
}

void ExrThreads::StartWorker() {
  std::optional<basalt::ZoManagedSingleShotThread>& worker = workers_[started_];
  worker.emplace(Work, this);
  if (worker->Started()) {
    ++started_;
  } else {
    // The system has no thread to spare: the workers there are (or this thread) do the rest.
    worker.reset();
    mostWorkers_ = started_;
  }
}

std::int32_t ExrThreads::Work(void* data) {
  auto& threads = *static_cast<ExrThreads*>(data);
  std::unique_lock<std::mutex> lock(threads.mutex_);
  for (;;) {
    if (!threads.tasks_.empty()) {
      IlmThread::Task* task = threads.tasks_.front();
      threads.tasks_.pop_front();
      lock.unlock();
      RunTask(task);
      lock.lock();
    } else if (threads.ending_) {
      return 0;
    } else {
      ++threads.idle_;
      threads.queued_.wait(lock);
      --threads.idle_;
    }
  }
}

}  // namespace picta
