/*
 * Checks how an area is clipped to its bitmap, cut into slices of rows and worked on by several
 * threads. The tests that run slices share one path: AllocateOperationAreas returns records that
 * must be tested for failure, the caller may fill in the first record, RunOperationAreas calls the
 * worker on each slice, and the records hold the results once it returns. Thread limits outlive a
 * test, so a test that changes one has to put it back or work on a thread that ends.
 */
#include <picta/image/operation_area.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include <picta/core/managed_thread.h>
#include <picta/platform/os/processors.h>
#include "support/recording_debugger.h"

namespace picta {
namespace {

// Restores the process-wide limit and thread creation however a test ends.
class OperationAreaTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // False selects the limit all threads share; a limit the calling thread set for itself with
    // true stays in force.
    ZoBitmap::MaxThreads(16, false);
    basalt::FailNextThreadCreations(0);
  }
};

struct ClipCase {
  std::int32_t x, y, width, height;
  bool clipped;
  std::int32_t wantX, wantY, wantWidth, wantHeight;
};

// A negative origin moves to 0 without shortening the size, so -5 with width 10 gives 0 with width
// 10. A size of -1 reaches to the far edge: from row 0 it becomes 100. A size of 0 is accepted,
// but an origin equal to the bitmap's size is outside, and a refused area comes back unchanged.
TEST(ClipArea, ClipsToTheBitmapOrRefusesAnAreaOutsideIt) {
  const ClipCase cases[] = {
      {-5, -5, 10, 10, true, 0, 0, 10, 10},
      {90, 0, 50, -1, true, 90, 0, 10, 100},
      {100, 0, 1, 1, false, 100, 0, 1, 1},
      {0, 100, 1, 1, false, 0, 100, 1, 1},
      {0, 0, 0, 0, true, 0, 0, 0, 0},
      {-1, -1, -1, -1, true, 0, 0, 100, 100},
      {99, 99, 5, 5, true, 99, 99, 1, 1},
      // x + width would overflow a 32-bit sum.
      {10, 20, INT32_MAX, INT32_MAX, true, 10, 20, 90, 80},
      {INT32_MIN, INT32_MIN, INT32_MAX, 3, true, 0, 0, 100, 3},
  };
  ZoBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 100, 100));
  for (const ClipCase& c : cases) {
    std::int32_t x = c.x, y = c.y, width = c.width, height = c.height;
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
    EXPECT_EQ(bitmap.ClipArea(x, y, width, height), c.clipped);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
    EXPECT_EQ(width, c.wantWidth);
    EXPECT_EQ(height, c.wantHeight);
  }
}

// x = 0 equals the width of 0 here, yet the whole area of an empty bitmap is accepted and not
// refused as lying outside.
TEST(ClipArea, WholeAreaOfAnEmptyBitmapIsEmpty) {
  ZoBitmap bitmap;
  std::int32_t x = -1, y = -1, width = -1, height = -1;
  EXPECT_TRUE(bitmap.ClipArea(x, y, width, height));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

// Notes which thread ran each row, so that tests can check coverage and placement.
struct RowArea : ZoOperationArea {
  // Indexed by absolute row, one vector for all slices; atomic so that a row visited by two
  // threads at once still counts twice.
  std::vector<std::atomic<int>>* visits = nullptr;
  // Set on the first record only; finding it in the others shows that the run hands the first
  // record's fields on to them.
  std::int32_t tag = 0;
  std::thread::id ranOn;
};

void VisitRows(RowArea& area) {
  area.ranOn = std::this_thread::get_id();
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) ++(*area.visits)[y];
}

struct SliceCase {
  std::int32_t areaY, areaHeight, count, rowStep;
  std::vector<ZoSliceRows> want;
};

// Ten rows in 4 slices give 10 / 4 = 2 rows each and 2 + 2 = 4 for the last. With a row step of 4,
// 64 rows are 16 block rows: 3 slices take 5, 5 and 6 of them, or 20, 20 and 24 rows. An area
// without rows still gets one empty slice.
TEST_F(OperationAreaTest, SlicesAreEqualSharesWithTheRemainderLast) {
  const SliceCase cases[] = {
      {0, 10, 4, 1, {{0, 2}, {2, 2}, {4, 2}, {6, 4}}},
      {7, 10, 4, 1, {{7, 2}, {9, 2}, {11, 2}, {13, 4}}},
      {0, 3, 8, 1, {{0, 1}, {1, 1}, {2, 1}}},
      {0, 0, 8, 1, {{0, 0}}},
      {0, 5, 1, 1, {{0, 5}}},
      // Whole 4-row block rows: 50 block rows in 16 slices of 3, the last taking 5.
      {0, 200, 16, 4, {{0, 12},   {12, 12},  {24, 12},  {36, 12},  {48, 12},  {60, 12},
                       {72, 12},  {84, 12},  {96, 12},  {108, 12}, {120, 12}, {132, 12},
                       {144, 12}, {156, 12}, {168, 12}, {180, 20}}},
      {0, 64, 3, 4, {{0, 20}, {20, 20}, {40, 24}}},
      // Fewer block rows than slices asked for: one slice per block row.
      {4, 8, 16, 4, {{4, 4}, {8, 4}}},
      {0, 3, 16, 4, {{0, 3}}},
  };
  std::vector<std::atomic<int>> visits(400);
  for (const SliceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.areaHeight << " rows, " << c.count << " slices, step "
                                    << c.rowStep);
    auto areas = AllocateOperationAreas<RowArea>(c.count, nullptr, 0, c.areaY, 10, c.areaHeight,
                                                 c.rowStep);
    ASSERT_TRUE(areas);
    areas.First().visits = &visits;
    RunOperationAreas(areas, VisitRows);
    ASSERT_EQ(areas.Count(), static_cast<std::int32_t>(c.want.size()));
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(areas.Records()[i].Y, c.want[i].Y) << "slice " << i;
      EXPECT_EQ(areas.Records()[i].Height, c.want[i].Height) << "slice " << i;
    }
  }
}

TEST_F(OperationAreaTest, EveryRowIsVisitedExactlyOnceUnderEveryLimit) {
  std::vector<std::atomic<int>> visits(80);
  for (std::uint32_t limit = 1; limit <= 16; ++limit) {
    ZoBitmap::MaxThreads(limit, true);
    for (std::int32_t height = 1; height <= 67; ++height) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << ", height " << height);
      for (auto& v : visits) v = 0;
      const std::int32_t count = NumOperationAreas(16, height);
      // The request for 16 is cut to the limit and to the rows: limit 6 gives 6 slices for 67 rows
      // but 3 for 3 rows.
      ASSERT_EQ(count, std::min<std::int32_t>(static_cast<std::int32_t>(limit), height));
      auto areas = AllocateOperationAreas<RowArea>(count, nullptr, 3, 5, 7, height);
      ASSERT_TRUE(areas);
      areas.First().visits = &visits;
      areas.First().tag = height;
      RunOperationAreas(areas, VisitRows);
      ASSERT_EQ(areas.Count(), count);
      for (std::int32_t y = 0; y < 80; ++y) {
        ASSERT_EQ(visits[y], y >= 5 && y < 5 + height ? 1 : 0) << "row " << y;
      }
      for (const RowArea& r : areas.Records()) {
        EXPECT_EQ(r.X, 3);
        EXPECT_EQ(r.Width, 7);
        EXPECT_EQ(r.AreaY, 5);
        EXPECT_EQ(r.AreaHeight, height);
        EXPECT_EQ(r.tag, height);
      }
    }
  }
  // TearDown resets only the shared limit, and this thread's own one would hide it from later
  // tests.
  ZoBitmap::MaxThreads(16, true);
}

TEST_F(OperationAreaTest, OneSliceAndAnAreaWithoutRowsRunOnTheCallingThread) {
  std::vector<std::atomic<int>> visits(10);
  for (std::int32_t rows : {0, 1}) {
    const std::int32_t count = NumOperationAreas(8, rows);
    EXPECT_EQ(count, rows);
    auto areas = AllocateOperationAreas<RowArea>(count, nullptr, 0, 0, 10, rows);
    ASSERT_TRUE(areas);
    // A count of 0 still allocates one record, so First is valid and the worker is called once,
    // with Height 0.
    ASSERT_EQ(areas.Count(), 1);
    areas.First().visits = &visits;
    RunOperationAreas(areas, VisitRows);
    EXPECT_EQ(areas.First().ranOn, std::this_thread::get_id());
    EXPECT_EQ(areas.First().Height, rows);
  }
}

TEST_F(OperationAreaTest, SlicesWithoutAThreadRunOnTheCallingThread) {
  std::vector<std::atomic<int>> visits(12);
  auto areas = AllocateOperationAreas<RowArea>(4, nullptr, 0, 0, 10, 12);
  ASSERT_TRUE(areas);
  areas.First().visits = &visits;
  // Armed after the allocation, right before the run, so that the failures hit the slices'
  // threads. Slices 0 and 1 lose theirs and fall back to the caller, while 2 and 3 still get one.
  basalt::FailNextThreadCreations(2);
  RunOperationAreas(areas, VisitRows);
  for (auto& v : visits) EXPECT_EQ(v, 1);
  const auto records = areas.Records();
  EXPECT_EQ(records[0].ranOn, std::this_thread::get_id());
  EXPECT_EQ(records[1].ranOn, std::this_thread::get_id());
  EXPECT_NE(records[2].ranOn, std::this_thread::get_id());
  EXPECT_NE(records[3].ranOn, std::this_thread::get_id());
}

// Each slice adds into its own record, which needs no atomics or lock; the caller combines the
// sums after the run.
struct SumArea : ZoOperationArea {
  std::int64_t sum = 0;
};

TEST_F(OperationAreaTest, AReductionReadsEverySliceResultAfterTheRun) {
  auto areas = AllocateOperationAreas<SumArea>(6, nullptr, 0, 0, 1, 100);
  ASSERT_TRUE(areas);
  RunOperationAreas(areas, [](SumArea& area) {
    for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) area.sum += y;
  });
  std::int64_t total = 0;
  for (const SumArea& r : areas.Records()) total += r.sum;
  EXPECT_EQ(total, 99 * 100 / 2);
}

TEST_F(OperationAreaTest, AThrowingWorkerEndsOnlyItsOwnSlice) {
  // One slice runs on the calling thread and 4 bring in others, so the exception has to be held
  // back on both paths.
  for (std::int32_t count : {1, 4}) {
    auto areas = AllocateOperationAreas<SumArea>(count, nullptr, 0, 0, 1, 8);
    ASSERT_TRUE(areas);
    RunOperationAreas(areas, [](SumArea& area) {
      // Stored before the throw, so a 1 in every record shows that every slice was started, the
      // failing one included.
      area.sum = 1;
      if (area.Y == 0) throw std::runtime_error("slice failed");
    });
    for (const SumArea& r : areas.Records()) EXPECT_EQ(r.sum, 1);
  }
}

// Sixteen records come to 4.8 billion bytes, more than a 32-bit size can express.
struct HugeArea : ZoOperationArea {
  std::byte payload[300'000'000];
};

TEST_F(OperationAreaTest, RecordsThatCannotBeAllocatedAreReported) {
  test::RecordingDebugger debugger;
  auto areas = AllocateOperationAreas<HugeArea>(16, nullptr, 0, 0, 1, 16);
  EXPECT_FALSE(areas);
  ASSERT_EQ(debugger.Reports().size(), 1u);
  EXPECT_EQ(debugger.Reports()[0].level, 3);
}

// Each check runs on a fresh thread: a limit set by a thread is never removed.
std::uint32_t OnNewThread(auto work) {
  std::uint32_t result = 0;
  std::thread([&] { result = work(); }).join();
  return result;
}

TEST_F(OperationAreaTest, AThreadLimitOfItsOwnHidesTheGlobalOne) {
  // Limits are kept within 1 to 16: 0 becomes 1 here, and 100 becomes 16 below.
  ZoBitmap::MaxThreads(0, false);
  EXPECT_EQ(ZoBitmap::MaxThreads(false), 1u);
  ZoBitmap::MaxThreads(6, false);
  EXPECT_EQ(OnNewThread([] {
              ZoBitmap::MaxThreads(100, true);
              return ZoBitmap::MaxThreads(true);
            }),
            16u);
  EXPECT_EQ(OnNewThread([] {
              ZoBitmap::MaxThreads(3, true);
              ZoBitmap::MaxThreads(2, true);
              return static_cast<std::uint32_t>(NumOperationAreas(64, 64));
            }),
            2u);
  EXPECT_EQ(OnNewThread([] {
              ZoBitmap::MaxThreads(3, true);
              return ZoBitmap::MaxThreads(false);
            }),
            6u);
  // Threads without a limit of their own follow the global one.
  EXPECT_EQ(OnNewThread([] { return ZoBitmap::MaxThreads(true); }), 6u);
  EXPECT_EQ(OnNewThread([] { return static_cast<std::uint32_t>(NumOperationAreas(64, 64)); }),
            6u);
}

TEST(NumOperationThreads, CountsTheProcessorsThisThreadMayUse) {
  const std::uint32_t processors = os::AvailableProcessors();
  EXPECT_EQ(NumOperationThreads(), static_cast<std::int32_t>(std::max(processors, 1u)));
  // A count given outright is not cut to the number of processors: 3 is expected on a
  // single-processor machine as well.
  EXPECT_EQ(NumOperationAreas(3, 10), 3);
}

}  // namespace
}  // namespace picta
