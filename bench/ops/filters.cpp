// Blur, Smooth and ReduceNoise on a 6000 x 4000 standard 32-bit picture with 15 threads, the
// median of five repetitions. With PICTA_BENCH_RAW=<path> the picture's pixels are also written
// there (B, G, R, A bytes, row after row) for peers_filters.py to run the same work on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <picta/image/bitmap.h>

namespace {

using picta::ZoBitmap;

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;
constexpr std::uint32_t kThreads = 15;

void WriteRaw(const ZoBitmap& bitmap, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return;
  const auto bytes = static_cast<std::size_t>(bitmap.NumPixelBytes());
  if (std::fwrite(bitmap.Pixels, 1, bytes, file) != bytes) std::perror(path);
  std::fclose(file);
}

// Broad gradients and soft blobs with grain on top, so that neighbourhoods look like a photo's:
// mostly smooth, with edges and noise, and never runs of equal bytes.
const ZoBitmap& Photo() {
  static const ZoBitmap photo = [] {
    ZoBitmap bitmap;
    bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kWidth, kHeight);
    std::uint64_t state = 0x243F6A8885A308D3ull;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double u = x / static_cast<double>(kWidth);
        const double v = y / static_cast<double>(kHeight);
        const double blob = std::sin(u * 23.0) * std::cos(v * 17.0) > 0.3 ? 60.0 : 0.0;
        const auto channel = [&](double base, int shift) {
          const double grain = static_cast<double>((state >> shift) & 31) - 16.0;
          return static_cast<std::uint8_t>(std::clamp(base + blob + grain, 0.0, 255.0));
        };
        bitmap.Pixel(x, y,
                     ZoBitmap::ZoRGBA(channel(40.0 + 150.0 * u, 8), channel(60.0 + 120.0 * v, 16),
                                      channel(180.0 - 100.0 * u * v, 24), 255));
      }
    }
    if (const char* raw = std::getenv("PICTA_BENCH_RAW")) WriteRaw(bitmap, raw);
    return bitmap;
  }();
  return photo;
}

// Each iteration starts from the photo again; only the operation is timed.
void Run(benchmark::State& state, const std::function<bool(ZoBitmap&)>& operation) {
  const ZoBitmap& photo = Photo();
  ZoBitmap bitmap(photo);
  ZoBitmap::MaxThreads(kThreads, true);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(bitmap.Pixels, photo.Pixels, static_cast<std::size_t>(photo.NumPixelBytes()));
    state.ResumeTiming();
    if (!operation(bitmap)) state.SkipWithError("the operation failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
  }
  state.counters["MP/s"] = benchmark::Counter(
      static_cast<double>(kWidth) * kHeight * 1e-6 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void Configure(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

// The names carry the window (box side, smoothRatio or median side) as the peers' rows do.
#define PICTA_FILTER_BENCHMARK(name, label, call)                                          \
  BENCHMARK_CAPTURE(name, label, [](ZoBitmap& b) { return call; })                         \
      ->Name(#name "/" label)                                                              \
      ->Apply(Configure)

void BM_Blur(benchmark::State& state, bool (*operation)(ZoBitmap&)) { Run(state, operation); }
void BM_Smooth(benchmark::State& state, bool (*operation)(ZoBitmap&)) { Run(state, operation); }
void BM_SmoothEdges(benchmark::State& state, bool (*operation)(ZoBitmap&)) {
  Run(state, operation);
}
void BM_ReduceNoise(benchmark::State& state, bool (*operation)(ZoBitmap&)) {
  Run(state, operation);
}

PICTA_FILTER_BENCHMARK(BM_Blur, "5", b.Blur(2, 2, false));
PICTA_FILTER_BENCHMARK(BM_Blur, "11", b.Blur(5, 5, false));
PICTA_FILTER_BENCHMARK(BM_Smooth, "1", b.Smooth(1.0f, 0.0f));
PICTA_FILTER_BENCHMARK(BM_Smooth, "2.5", b.Smooth(2.5f, 0.0f));
PICTA_FILTER_BENCHMARK(BM_SmoothEdges, "1", b.Smooth(1.0f, 1.0f));
PICTA_FILTER_BENCHMARK(BM_ReduceNoise, "3", b.ReduceNoise(1.0f, 1));
PICTA_FILTER_BENCHMARK(BM_ReduceNoise, "5", b.ReduceNoise(2.0f, 1));

}  // namespace
