// Geometry and resampling on a 6000 x 4000 standard 32-bit bitmap: the median of repeated
// runs, with megapixels of source per second. With --peers (and libvips' headers at build time)
// each row instead runs in turn with the same work done by libvips in this process, on the same
// pixels in memory, with as many threads as picta's slices, round by round; a table of the
// medians and their ratios is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef PICTA_BENCH_VIPS
#include <vips/vips.h>
#endif

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>
#include <picta/maths/constants.h>

#include "peer_table.h"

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
    const std::int64_t bytes = bitmap.NumPixelBytes();
    for (std::int64_t i = 0; i < bytes; i += 8) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      for (int b = 0; b < 8; ++b)
        bitmap.Pixels[i + b] = static_cast<std::uint8_t>(state >> (8 * b));
    }
    return bitmap;
  }();
  return source;
}

// The bounding box of the bitmap turned by 30 degrees, the canvas the other tools make.
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0;
const std::int32_t kTurnedWidth =
    static_cast<std::int32_t>(std::ceil(kWidth * std::cos(kAngle) + kHeight * std::sin(kAngle)));
const std::int32_t kTurnedHeight =
    static_cast<std::int32_t>(std::ceil(kWidth * std::sin(kAngle) + kHeight * std::cos(kAngle)));

#ifdef PICTA_BENCH_VIPS
using VipsWork = std::function<int(VipsImage*, VipsImage**)>;
#else
using VipsWork = std::nullptr_t;
#endif

struct Operation {
  const char* name;
  std::function<bool(ZoBitmap&)> picta;
  // The libvips operation nearest in kernel and in work, with the same result size.
  const char* vipsName;
  VipsWork vips;
  std::int32_t width;
  std::int32_t height;
  // How many pixels libvips' result may differ by in each direction: its rotated canvas
  // rounds the turned bounding box its own way.
  std::int32_t vipsSlack = 0;
};

#ifdef PICTA_BENCH_VIPS
#define PICTA_VIPS(...) [](VipsImage* in, VipsImage** out) { return __VA_ARGS__; }
#else
#define PICTA_VIPS(...) nullptr
#endif

// Resize's filtered road is an area-weighted box: vips_shrink is the box (for 1/3 it covers 3
// rows where picta's box spans 3.00075), and vips_zoom the box's replication when enlarging.
// Filtered Rotate averages 12 point samples; libvips' nearest match is its bilinear
// interpolator, which reads 4.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"Resize 1/2 (exact shrink)",
       [](ZoBitmap& b) { return b.Resize(kWidth / 2, kHeight / 2, true); }, "vips_shrink 2 2",
       PICTA_VIPS(vips_shrink(in, out, 2.0, 2.0, nullptr)), kWidth / 2, kHeight / 2},
      {"Resize 1/3 (filtered)", [](ZoBitmap& b) { return b.Resize(kWidth / 3, kHeight / 3, true); },
       "vips_shrink 3 3", PICTA_VIPS(vips_shrink(in, out, 3.0, 3.0, nullptr)), kWidth / 3,
       kHeight / 3},
      {"Resize 3x (filtered)", [](ZoBitmap& b) { return b.Resize(kWidth * 3, kHeight * 3, true); },
       "vips_zoom 3 3", PICTA_VIPS(vips_zoom(in, out, 3, 3, nullptr)), kWidth * 3, kHeight * 3},
      {"Resize 1/3 (nearest)", [](ZoBitmap& b) { return b.Resize(kWidth / 3, kHeight / 3, false); },
       "vips_subsample 3 3", PICTA_VIPS(vips_subsample(in, out, 3, 3, nullptr)), kWidth / 3,
       kHeight / 3},
      {"Rotate 30 degrees (filtered)",
       [](ZoBitmap& b) {
         return b.Rotate((kWidth - kTurnedWidth) / 2, (kHeight - kTurnedHeight) / 2, kTurnedWidth,
                         kTurnedHeight, 30.0f * numina::PIO180, true);
       },
       "vips_rotate 30 (bilinear)", PICTA_VIPS(vips_rotate(in, out, 30.0, nullptr)), kTurnedWidth,
       kTurnedHeight, 1},
      {"Flip", [](ZoBitmap& b) { return b.Flip(); }, "vips_flip vertical",
       PICTA_VIPS(vips_flip(in, out, VIPS_DIRECTION_VERTICAL, nullptr)), kWidth, kHeight},
      {"Mirror", [](ZoBitmap& b) { return b.Mirror(); }, "vips_flip horizontal",
       PICTA_VIPS(vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr)), kWidth, kHeight},
      {"RotateClockwise", [](ZoBitmap& b) { return b.RotateClockwise(); }, "vips_rot 90",
       PICTA_VIPS(vips_rot(in, out, VIPS_ANGLE_D90, nullptr)), kHeight, kWidth},
      {"Crop 4000 x 2000", [](ZoBitmap& b) { return b.Crop(1000, 1000, 4000, 2000); },
       "vips_crop", PICTA_VIPS(vips_crop(in, out, 1000, 1000, 4000, 2000, nullptr)), 4000, 2000},
  };
  return operations;
}

#undef PICTA_VIPS

// Each run works on a fresh copy of the source, made while the clock is stopped.
void MeasurePicta(benchmark::State& state, const Operation& operation) {
  ZoBitmap bitmap;
  for (auto _ : state) {
    state.PauseTiming();
    bitmap = Source();
    state.ResumeTiming();
    if (!operation.picta(bitmap)) state.SkipWithError("the operation failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
    benchmark::ClobberMemory();
  }
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

#ifdef PICTA_BENCH_VIPS
constexpr int kRounds = 5;

std::int32_t Threads() {
  return std::min(picta::NumOperationThreads(),
                  static_cast<std::int32_t>(ZoBitmap::MaxThreads(true)));
}

// libvips reads the source's pixels where they lie and writes each result into a block of its
// own, as picta's operations make theirs; its operation cache is off, so every round computes.
int ComparePeers(const char* program) {
  if (VIPS_INIT(program) != 0) {
    std::fprintf(stderr, "--peers: libvips would not start: %s\n", vips_error_buffer());
    return 1;
  }
  const std::int32_t threads = Threads();
  vips_concurrency_set(threads);
  vips_cache_set_max(0);
  const auto bytes = static_cast<std::size_t>(Source().NumPixelBytes());
  VipsImage* source =
      vips_image_new_from_memory(Source().Pixels, bytes, kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
  if (source == nullptr) {
    std::fprintf(stderr, "--peers: libvips refused the source: %s\n", vips_error_buffer());
    return 1;
  }
  std::vector<bench::PeerRow> rows;
  std::vector<std::string> sizes(Operations().size());
  for (std::size_t i = 0; i < Operations().size(); ++i) {
    const Operation& operation = Operations()[i];
    std::string& size = sizes[i];
    const auto picta = [&operation] {
      ZoBitmap bitmap(Source());
      const double ms = bench::Milliseconds([&] { return operation.picta(bitmap); });
      return bitmap.Width == operation.width && bitmap.Height == operation.height ? ms : -1.0;
    };
    const auto vips = [&operation, &size, source] {
      VipsImage* result = nullptr;
      void* pixels = nullptr;
      const double ms = bench::Milliseconds([&] {
        std::size_t written = 0;
        return operation.vips(source, &result) == 0 &&
               (pixels = vips_image_write_to_memory(result, &written)) != nullptr;
      });
      bool fits = false;
      if (result != nullptr) {
        const int width = vips_image_get_width(result), height = vips_image_get_height(result);
        size = std::to_string(width) + " x " + std::to_string(height);
        fits = std::abs(width - operation.width) <= operation.vipsSlack &&
               std::abs(height - operation.height) <= operation.vipsSlack;
        g_object_unref(result);
      }
      g_free(pixels);
      return fits ? ms : -1.0;
    };
    rows.push_back({operation.name, operation.vipsName, picta, vips, {}, {}, {}});
  }
  bench::RunInterleaved(rows, kRounds);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Operation& operation = Operations()[i];
    rows[i].note = std::to_string(operation.width) + " x " + std::to_string(operation.height);
    if (!sizes[i].empty() && sizes[i] != rows[i].note) rows[i].note += ", libvips " + sizes[i];
  }
  g_object_unref(source);
  bench::PrintPeerTable(rows,
                        std::to_string(threads) + " threads, medians of " +
                            std::to_string(kRounds) +
                            " interleaved rounds in ms; each result made afresh in memory",
                        "result size");
  vips_shutdown();
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool withPeers = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--peers") == 0) {
      withPeers = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (withPeers) {
#ifdef PICTA_BENCH_VIPS
    return ComparePeers(argv[0]);
#else
    std::fprintf(stderr, "--peers: built without libvips' headers (Debian: libvips-dev)\n");
    return 1;
#endif
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  for (const Operation& operation : Operations()) {
    benchmark::RegisterBenchmark(operation.name, MeasurePicta, operation)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(0.2)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
