// The slicing framework: a long image operation splits its clipped area into horizontal
// slices of whole rows and runs one worker per slice on its own thread while the caller waits.
//
// An operation's per-slice record derives from ZoOperationArea and appends its own fields; the
// worker handles rows Y .. Y + Height - 1 (columns X .. X + Width - 1) and writes only those
// rows and its own record. Records are plain data (trivially copyable): scratch memory of a
// slice belongs to its worker, and tables shared by all slices are reached through pointers.
//
//   struct ZoGammaArea : ZoOperationArea {
//     float GammaRatio = 1.0f;
//   };
//
//   void GammaSlice(ZoGammaArea& area) {
//     for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) { ... }
//   }
//
//   bool ZoBitmap::Gamma(float gammaRatio, std::int32_t x, std::int32_t y, std::int32_t width,
//                        std::int32_t height) {
//     if (!ClipArea(x, y, width, height) || IsCompressed()) return false;
//     auto areas = AllocateOperationAreas<ZoGammaArea>(
//         NumOperationAreas(NumOperationThreads(), height), this, x, y, width, height);
//     if (!areas) return false;  // no memory for the records: the bitmap is unchanged
//     areas.First().GammaRatio = gammaRatio;
//     RunOperationAreas(areas, GammaSlice);  // returns when every slice is done
//     return true;
//   }
//
// A reduction (a histogram, exposure statistics) has each worker store its result in its own
// record and merges areas.Records() after RunOperationAreas; the block is released when the
// areas object goes out of scope. DXT compression passes a row step of 4 so that every slice
// is made of whole block rows. A filter that can be cancelled reads
// area.Bitmap->Cancelled (a relaxed load) before each row and returns early; no operation
// sets or clears the flag.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include <picta/core/core_allocator.h>
#include <picta/image/bitmap.h>

namespace picta {

// The header of every per-slice record.
struct ZoOperationArea {
  ZoBitmap* Bitmap = nullptr;
  // The whole clipped area of the operation.
  std::int32_t AreaX = 0;
  std::int32_t AreaY = 0;
  std::int32_t AreaWidth = 0;
  std::int32_t AreaHeight = 0;
  // The part of the area that this record's worker handles: always the full area width.
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// No run has more slices than this, whatever count it asks for.
inline constexpr std::int32_t kMaxOperationSlices = 16;

// Processors the calling thread may run on, at least 1.
std::int32_t NumOperationThreads();

// The slice count for an area of that many rows: the least of threads, rows and the calling
// thread's MaxThreads limit. Below 1 means that one record runs on the calling thread.
std::int32_t NumOperationAreas(std::int32_t threads, std::int32_t rows);

// The threads an operation may use when rows are no limit: the least of the processors and the
// calling thread's MaxThreads limit. The budget handed to libraries that run threads of their
// own.
std::int32_t OperationThreadBudget();

struct ZoSliceRows {
  std::int32_t Y;
  std::int32_t Height;
};

// The rows of slice `slice` of `count` over an area: equal shares of whole groups of rowStep
// rows, the last slice taking the remainder.
ZoSliceRows SliceRows(std::int32_t areaY, std::int32_t areaHeight, std::int32_t count,
                      std::int32_t slice, std::int32_t rowStep = 1);

namespace detail {

// Records that a run can use for an area of that height: 1 to kMaxOperationSlices, and no
// more than there are groups of rowStep rows, so that no slice is empty.
std::int32_t UsableSliceCount(std::int32_t count, std::int32_t height, std::int32_t rowStep);

// Calls task(context, i) once for every slice i below count and returns when all are done:
// on the calling thread when count is below 2, otherwise one worker thread per slice (up to
// kMaxOperationSlices). A slice without a thread runs on the calling thread. An exception escaping task is
// dropped.
void RunSlices(std::int32_t count, void (*task)(void* context, std::int32_t slice),
               void* context);

}  // namespace detail

template <class Record>
concept ZoOperationRecord =
    std::derived_from<Record, ZoOperationArea> && std::is_trivially_copyable_v<Record> &&
    std::is_trivially_destructible_v<Record> && std::is_nothrow_default_constructible_v<Record>;

template <ZoOperationRecord Record>
class ZoOperationAreas;

// Allocates the records for `count` slices (at least one) of the area (x, y, width, height)
// of bitmap, with record 0's header filled. Slices are made of whole groups of rowStep rows.
template <ZoOperationRecord Record>
ZoOperationAreas<Record> AllocateOperationAreas(std::int32_t count, ZoBitmap* bitmap,
                                                std::int32_t x, std::int32_t y,
                                                std::int32_t width, std::int32_t height,
                                                std::int32_t rowStep = 1);

// The record block of one operation, one record per slice, taken from the core allocator.
template <ZoOperationRecord Record>
class ZoOperationAreas {
 public:
  ZoOperationAreas(ZoOperationAreas&& other) noexcept
      : records_(std::exchange(other.records_, nullptr)),
        count_(other.count_),
        rowStep_(other.rowStep_) {}
  ZoOperationAreas& operator=(ZoOperationAreas&&) = delete;
  ~ZoOperationAreas() { core_free(records_); }

  // False when the records could not be allocated.
  explicit operator bool() const { return records_ != nullptr; }
  std::int32_t Count() const { return count_; }
  std::int32_t RowStep() const { return rowStep_; }
  // Record 0, whose operation fields the caller fills before the run.
  Record& First() { return records_[0]; }
  // Every record; after RunOperationAreas each holds what its slice's worker stored.
  std::span<Record> Records() { return {records_, static_cast<std::size_t>(count_)}; }

 private:
  friend ZoOperationAreas AllocateOperationAreas<Record>(std::int32_t, ZoBitmap*, std::int32_t,
                                                         std::int32_t, std::int32_t,
                                                         std::int32_t, std::int32_t);

  ZoOperationAreas(std::int32_t count, std::int32_t rowStep)
      : records_(static_cast<Record*>(
            core_malloc(sizeof(Record) * static_cast<std::uint64_t>(count), alignof(Record)))),
        count_(count),
        rowStep_(rowStep) {
    if (records_ == nullptr) return;
    for (std::int32_t i = 0; i < count_; ++i) new (&records_[i]) Record();
  }

  Record* records_;
  std::int32_t count_;
  std::int32_t rowStep_;
};

template <ZoOperationRecord Record>
ZoOperationAreas<Record> AllocateOperationAreas(std::int32_t count, ZoBitmap* bitmap,
                                                std::int32_t x, std::int32_t y,
                                                std::int32_t width, std::int32_t height,
                                                std::int32_t rowStep) {
  if (rowStep < 1) rowStep = 1;
  ZoOperationAreas<Record> areas(detail::UsableSliceCount(count, height, rowStep), rowStep);
  if (areas) {
    ZoOperationArea& first = areas.First();
    first.Bitmap = bitmap;
    first.AreaX = first.X = x;
    first.AreaY = first.Y = y;
    first.AreaWidth = first.Width = width;
    first.AreaHeight = first.Height = height;
  }
  return areas;
}

// Runs worker (record) for every record, concurrently, and returns when all have finished.
// Each record is first made a copy of record 0 with its own slice's rows. With one record the
// worker runs on the calling thread over the whole area.
template <ZoOperationRecord Record, class Worker>
  requires std::invocable<Worker&, Record&>
void RunOperationAreas(ZoOperationAreas<Record>& areas, Worker&& worker) {
  const std::span<Record> records = areas.Records();
  for (std::size_t i = records.size(); i-- > 0;) {
    if (i != 0) records[i] = records[0];
    const ZoSliceRows rows = SliceRows(records[0].AreaY, records[0].AreaHeight, areas.Count(),
                                       static_cast<std::int32_t>(i), areas.RowStep());
    records[i].Y = rows.Y;
    records[i].Height = rows.Height;
  }
  struct Run {
    Record* records;
    std::remove_reference_t<Worker>* worker;
  } run{records.data(), &worker};
  detail::RunSlices(
      areas.Count(),
      [](void* context, std::int32_t slice) {
        Run& r = *static_cast<Run*>(context);
        std::invoke(*r.worker, r.records[slice]);
      },
      &run);
}

}  // namespace picta
