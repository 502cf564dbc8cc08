// Blur, Smooth and ReduceNoise rows of bench_ops on each scene's picture with 15 threads;
// peers_filters.py runs OpenCV's counterparts on the same pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <picta/image/bitmap.h>

#include "ops/picture.h"
#include "ops/timing.h"

namespace bench_ops {
namespace {

using picta::ZoBitmap;

constexpr std::uint32_t kThreads = 15;

// Each iteration starts from the picture again; only the operation is timed.
void Run(benchmark::State& state, const ZoBitmap& picture, bool (*operation)(ZoBitmap&)) {
  ZoBitmap bitmap(picture);
  ZoBitmap::MaxThreads(kThreads, true);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(bitmap.Pixels, picture.Pixels, static_cast<std::size_t>(picture.NumPixelBytes()));
    state.ResumeTiming();
    if (!operation(bitmap)) state.SkipWithError("the operation failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
  }
  Counters(state);
}

struct Filter {
  const char* name;  // with the window (box side, smoothRatio or median side), as the peers'
  bool (*operation)(ZoBitmap&);
};

constexpr Filter kFilters[] = {
    {"BM_Blur/5", [](ZoBitmap& b) { return b.Blur(2, 2, false); }},
    {"BM_Blur/11", [](ZoBitmap& b) { return b.Blur(5, 5, false); }},
    {"BM_Smooth/1", [](ZoBitmap& b) { return b.Smooth(1.0f, 0.0f); }},
    {"BM_Smooth/2.5", [](ZoBitmap& b) { return b.Smooth(2.5f, 0.0f); }},
    {"BM_SmoothEdges/1", [](ZoBitmap& b) { return b.Smooth(1.0f, 1.0f); }},
    {"BM_ReduceNoise/3", [](ZoBitmap& b) { return b.ReduceNoise(1.0f, 1); }},
    {"BM_ReduceNoise/5", [](ZoBitmap& b) { return b.ReduceNoise(2.0f, 1); }},
};

const bool registered = [] {
  for (const Scene scene : kScenes) {
    for (const Filter& filter : kFilters) {
      const std::string name = filter.name + std::string(Suffix(scene));
      benchmark::RegisterBenchmark(name.c_str(),
                                   [scene, operation = filter.operation](benchmark::State& state) {
                                     Run(state, Picture(scene), operation);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinWarmUpTime(0.2);
    }
  }
  return true;
}();

}  // namespace
}  // namespace bench_ops
