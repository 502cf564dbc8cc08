// Scaling of the slicing framework: per-pixel kernels over a 6000 x 4000 32-bit bitmap under
// thread limits 1 to 16, against the same split done by hand with std::thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>

namespace {

using picta::ZoBitmap;

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;

ZoBitmap& SharedBitmap() {
  static ZoBitmap bitmap = [] {
    ZoBitmap b;
    b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kWidth, kHeight);
    for (std::int64_t i = 0; i < b.NumPixelBytes(); ++i) {
      b.Pixels[i] = static_cast<std::uint8_t>(i * 7);
    }
    return b;
  }();
  return bitmap;
}

// Arithmetic-heavy: a few dozen float operations per channel, so threads do not share a
// memory bottleneck.
void ComputeRows(ZoBitmap& bitmap, std::int32_t y0, std::int32_t rows) {
  for (std::int32_t y = y0; y < y0 + rows; ++y) {
    std::uint8_t* p = bitmap.PixelAddress(0, y);
    for (std::int32_t i = 0; i < bitmap.Width * 4; ++i) {
      float v = p[i] * (1.0f / 255.0f);
      for (int k = 0; k < 3; ++k) v = v * (1.5f - 0.5f * v * v);
      p[i] = static_cast<std::uint8_t>(v * 255.0f);
    }
  }
}

// One pass over memory, as colour inversion does.
void InvertRows(ZoBitmap& bitmap, std::int32_t y0, std::int32_t rows) {
  auto* p = reinterpret_cast<std::uint32_t*>(bitmap.PixelAddress(0, y0));
  const std::int64_t n = static_cast<std::int64_t>(rows) * bitmap.Width;
  for (std::int64_t i = 0; i < n; ++i) p[i] ^= 0x00FFFFFFu;
}

using RowKernel = void (*)(ZoBitmap&, std::int32_t, std::int32_t);

struct KernelArea : picta::ZoOperationArea {
  RowKernel kernel = nullptr;
};

void RunFramework(ZoBitmap& bitmap, RowKernel kernel, std::int32_t rows) {
  auto areas = picta::AllocateOperationAreas<KernelArea>(
      picta::NumOperationAreas(picta::NumOperationThreads(), rows), &bitmap, 0, 0, bitmap.Width,
      rows);
  areas.First().kernel = kernel;
  picta::RunOperationAreas(areas, [](KernelArea& a) { a.kernel(*a.Bitmap, a.Y, a.Height); });
}

// The peer: the same partition with plain std::thread and no framework.
void RunByHand(ZoBitmap& bitmap, RowKernel kernel, std::int32_t threads) {
  threads = std::min({threads, picta::NumOperationThreads(), bitmap.Height});
  const std::int32_t share = bitmap.Height / threads;
  std::vector<std::thread> workers;
  for (std::int32_t i = 0; i < threads; ++i) {
    const std::int32_t rows = i == threads - 1 ? bitmap.Height - i * share : share;
    workers.emplace_back(kernel, std::ref(bitmap), i * share, rows);
  }
  for (std::thread& w : workers) w.join();
}

void CountPixels(benchmark::State& state, std::int64_t pixels) {
  state.counters["Mpix/s"] = benchmark::Counter(
      static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

template <RowKernel kernel>
void BM_Framework(benchmark::State& state) {
  ZoBitmap& bitmap = SharedBitmap();
  ZoBitmap::MaxThreads(static_cast<std::uint32_t>(state.range(0)), true);
  for (auto _ : state) RunFramework(bitmap, kernel, kHeight);
  CountPixels(state, std::int64_t{kWidth} * kHeight);
}

template <RowKernel kernel>
void BM_ByHand(benchmark::State& state) {
  ZoBitmap& bitmap = SharedBitmap();
  for (auto _ : state) RunByHand(bitmap, kernel, static_cast<std::int32_t>(state.range(0)));
  CountPixels(state, std::int64_t{kWidth} * kHeight);
}

// A one-row area gets one slice, run on the calling thread: it must cost what the kernel
// costs alone. The two-row area beside it shows what starting threads would cost.
void BM_FewRows(benchmark::State& state) {
  ZoBitmap& bitmap = SharedBitmap();
  ZoBitmap::MaxThreads(16, true);
  const auto rows = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) RunFramework(bitmap, InvertRows, rows);
  CountPixels(state, std::int64_t{kWidth} * rows);
}

void BM_FewRowsDirect(benchmark::State& state) {
  ZoBitmap& bitmap = SharedBitmap();
  const auto rows = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) InvertRows(bitmap, 0, rows);
  CountPixels(state, std::int64_t{kWidth} * rows);
}

void Limits(benchmark::internal::Benchmark* b) {
  for (int limit : {1, 2, 4, 8, 16}) b->Arg(limit);
  b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

void Rows(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(2)->ArgName("rows")->UseRealTime()->Unit(benchmark::kMicrosecond);
  b->MinWarmUpTime(0.1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Framework<ComputeRows>)->Name("compute/framework")->Apply(Limits);
BENCHMARK(BM_ByHand<ComputeRows>)->Name("compute/by_hand")->Apply(Limits);
BENCHMARK(BM_Framework<InvertRows>)->Name("invert/framework")->Apply(Limits);
BENCHMARK(BM_ByHand<InvertRows>)->Name("invert/by_hand")->Apply(Limits);
BENCHMARK(BM_FewRows)->Name("few_rows/framework")->Apply(Rows);
BENCHMARK(BM_FewRowsDirect)->Name("few_rows/direct")->Apply(Rows);

}  // namespace

BENCHMARK_MAIN();
