// Geometry and resampling on a 6000 x 4000 standard 32-bit bitmap: the median of repeated
// runs, with megapixels of source per second. scripts/bench geometry --peers runs the same
// work through other tools beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "image/bitmap.h"
#include "maths/constants.h"

namespace {

using picta::ZoBitmap;

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;

// Noise, so that no path can profit from runs of equal pixels.
const ZoBitmap& Source() {
  static const ZoBitmap source = [] {
    ZoBitmap bitmap;
    bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kWidth, kHeight);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int64_t i = 0; i < bitmap.NumPixelBytes(); i += 8) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      for (int b = 0; b < 8; ++b)
        bitmap.Pixels[i + b] = static_cast<std::uint8_t>(state >> (8 * b));
    }
    return bitmap;
  }();
  return source;
}

// Each run works on a fresh copy of the source, made while the clock is stopped.
template <class Operation>
void Measure(benchmark::State& state, Operation operation) {
  ZoBitmap bitmap;
  for (auto _ : state) {
    state.PauseTiming();
    bitmap = Source();
    state.ResumeTiming();
    if (!operation(bitmap)) state.SkipWithError("the operation failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
    benchmark::ClobberMemory();
  }
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void ResizeHalf(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Resize(kWidth / 2, kHeight / 2, true); });
}
void ResizeThird(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Resize(kWidth / 3, kHeight / 3, true); });
}
void ResizeTriple(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Resize(kWidth * 3, kHeight * 3, true); });
}
void ResizeNearest(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Resize(kWidth / 3, kHeight / 3, false); });
}
// The window is the bounding box of the turned bitmap, as the other tools make it.
void Rotate30(benchmark::State& state) {
  const float angle = 30.0f * numina::PIO180;
  const auto width =
      static_cast<std::int32_t>(std::ceil(kWidth * std::cos(angle) + kHeight * std::sin(angle)));
  const auto height =
      static_cast<std::int32_t>(std::ceil(kWidth * std::sin(angle) + kHeight * std::cos(angle)));
  Measure(state, [&](ZoBitmap& b) {
    return b.Rotate((kWidth - width) / 2, (kHeight - height) / 2, width, height, angle, true);
  });
}
void Flip(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Flip(); });
}
void Mirror(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Mirror(); });
}
void RotateClockwise(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.RotateClockwise(); });
}
void Crop(benchmark::State& state) {
  Measure(state, [](ZoBitmap& b) { return b.Crop(1000, 1000, 4000, 2000); });
}

void Configure(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinWarmUpTime(0.2)
      ->Repetitions(7)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(ResizeHalf)->Apply(Configure);
BENCHMARK(ResizeThird)->Apply(Configure);
BENCHMARK(ResizeTriple)->Apply(Configure);
BENCHMARK(ResizeNearest)->Apply(Configure);
BENCHMARK(Rotate30)->Apply(Configure);
BENCHMARK(Flip)->Apply(Configure);
BENCHMARK(Mirror)->Apply(Configure);
BENCHMARK(RotateClockwise)->Apply(Configure);
BENCHMARK(Crop)->Apply(Configure);

}  // namespace

BENCHMARK_MAIN();
