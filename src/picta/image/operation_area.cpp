/*
 * Splits the rows of an operation into slices and runs one task per slice, on a thread where one
 * starts and on the calling thread otherwise. The thread count, capped by the rows and a limit,
 * serves as the slice count from which SliceRows works out each slice's rows. A run returns only
 * after every slice has ended, so tasks can share a context that the caller owns.
 */
#include <picta/image/operation_area.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include <picta/core/managed_thread.h>
#include <picta/platform/os/processors.h>

namespace picta {

bool ZoBitmap::ClipArea(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                        std::int32_t& height) const {
  if (x >= Width || y >= Height) return false;
  // Moving a negative start to 0 leaves the size as it was: x = -5 with width 10 becomes columns 0
  // to 9.
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (width < 0) width = Width;
  if (height < 0) height = Height;
  // Compared as a difference, so that a huge size cannot overflow.
  if (width > Width - x) width = Width - x;
  if (height > Height - y) height = Height - y;
  return true;
}

std::int32_t NumOperationThreads() {
  const std::uint32_t processors = os::AvailableProcessors();
  if (processors == 0) return 1;
  return static_cast<std::int32_t>(std::min<std::uint32_t>(processors, INT32_MAX));
}

std::int32_t NumOperationAreas(std::int32_t threads, std::int32_t rows) {
  const auto limit = static_cast<std::int32_t>(ZoBitmap::MaxThreads(true));
  return std::min({threads, rows, limit});
}

std::int32_t OperationThreadBudget() {
  return NumOperationAreas(NumOperationThreads(), std::numeric_limits<std::int32_t>::max());
}

ZoSliceRows SliceRows(std::int32_t areaY, std::int32_t areaHeight, std::int32_t count,
                      std::int32_t slice, std::int32_t rowStep) {
  if (count < 2) return {areaY, areaHeight};
  rowStep = std::max(rowStep, 1);
  // Shares are whole row groups and the last slice takes the remainder: 100 rows, 3 slices and a
  // step of 8 give 32, 32 and 36.
  const std::int32_t share = areaHeight / rowStep / count * rowStep;
  const std::int32_t y = areaY + slice * share;
  return {y, slice == count - 1 ? areaHeight - slice * share : share};
}

namespace detail {

std::int32_t UsableSliceCount(std::int32_t count, std::int32_t height, std::int32_t rowStep) {
  const std::int32_t groups = std::max(height / std::max(rowStep, 1), 1);
  return std::clamp(std::min(count, groups), 1, kMaxOperationSlices);
}

namespace {

struct SliceTask {
  void (*task)(void* context, std::int32_t slice);
  void* context;
  std::int32_t slice;

  void Run() const {
    // An exception must not leave a thread's entry function, nor unwind the caller's frame while
    // threads still use its tasks.
    try {
      task(context, slice);
    } catch (...) {
    }
  }
};

std::int32_t RunSliceTask(void* data) {
  static_cast<const SliceTask*>(data)->Run();
  return 0;
}

}  // namespace

void RunSlices(std::int32_t count, void (*task)(void* context, std::int32_t slice),
               void* context) {
  if (count < 2) {
    SliceTask{task, context, 0}.Run();
    return;
  }
  const std::int32_t threaded = std::min(count, kMaxOperationSlices);
  std::array<SliceTask, kMaxOperationSlices> tasks;
  std::array<std::optional<basalt::ZoManagedSingleShotThread>, kMaxOperationSlices> threads;
  for (std::int32_t i = 0; i < threaded; ++i) {
    tasks[i] = {task, context, i};
    threads[i].emplace(RunSliceTask, &tasks[i]);
  }
  // Slices without a thread run here, while the others proceed.
  for (std::int32_t i = 0; i < threaded; ++i) {
    if (!threads[i]->Started()) tasks[i].Run();
  }
  for (std::int32_t i = threaded; i < count; ++i) SliceTask{task, context, i}.Run();
  // The threads hold pointers into the local tasks array, so this wait must come before returning.
  for (std::int32_t i = 0; i < threaded; ++i) threads[i]->WaitFinished();
  for (std::int32_t i = 0; i < threaded; ++i) threads[i].reset();
}

}  // namespace detail
}  // namespace picta
