// The colour, tone, conversion, geometry and decode rows of bench_ops, each on a fresh copy
// of a scene's picture made while the clock is stopped (the decoders read the photo's files).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <picta/image/bitmap.h>

#include "ops/picture.h"
#include "ops/timing.h"

namespace bench_ops {
namespace {

using picta::ZoBitmap;

// An operation that changes the bitmap it is given, timed on a copy of source.
void InPlace(benchmark::State& state, const ZoBitmap& source,
             const std::function<bool(ZoBitmap&)>& operation) {
  ZoBitmap bitmap;
  for (auto _ : state) {
    state.PauseTiming();
    bitmap = source;
    state.ResumeTiming();
    if (!operation(bitmap)) state.SkipWithError("the operation failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
    benchmark::ClobberMemory();
  }
  Counters(state);
}

ZoBitmap Converted24(Scene scene) {
  ZoBitmap bitmap = Picture(scene);
  bitmap.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 24);
  return bitmap;
}

const ZoBitmap& Picture24(Scene scene) {
  if (scene == Scene::kPhoto) {
    static const ZoBitmap photo = Converted24(scene);
    return photo;
  }
  static const ZoBitmap gradient = Converted24(scene);
  return gradient;
}

// Every pixel an independent random colour: hardly a colour repeats, so results kept by
// colour are of no help.
const ZoBitmap& NoisePicture() {
  static const ZoBitmap picture = [] {
    ZoBitmap bitmap = Picture();
    std::uint64_t state = 0xD1B54A32D192ED03ull;
    for (std::int64_t i = 0; i < std::int64_t{kWidth} * kHeight; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      for (int c = 0; c < 3; ++c) {
        bitmap.Pixels[i * 4 + c] = static_cast<std::uint8_t>(state >> (40 + 8 * c));
      }
    }
    return bitmap;
  }();
  return picture;
}

// An S curve through five points.
constexpr float kCurveX[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
constexpr float kCurveY[] = {0.0f, 0.18f, 0.5f, 0.82f, 1.0f};

// The peak resident memory, in KiB, of this program run to load file alone (empty: to load
// nothing); -1 when it fails.
long LoadPeakKiB(const std::string& file) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --load-peak '" + file + "'";
  std::FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  return ::pclose(child) == 0 ? kib : -1;
}

// The peak memory that loading the JPEG adds to a process that loads nothing. Reported as
// the row's time (1 ms per MB) so that the ratio table holds it beside the timed rows.
void JpegLoadPeak(benchmark::State& state) {
  const std::string& file = PictureJpeg();
  for (auto _ : state) {
    const long base = LoadPeakKiB("");
    const long loaded = file.empty() ? -1 : LoadPeakKiB(file);
    if (base < 0 || loaded < 0) {
      state.SkipWithError("the loading process failed");
      break;
    }
    const double megabytes = static_cast<double>(loaded - base) * 1024.0 / 1e6;
    state.SetIterationTime(megabytes / 1000.0);
    state.counters["peak_MB"] = megabytes;
  }
}

struct Row {
  const char* name;
  std::function<void(benchmark::State&)> run;
};

// An operation that changes the bitmap, timed on a copy of the picture that source gives.
std::function<void(benchmark::State&)> Changing(std::function<bool(ZoBitmap&)> operation,
                                                std::function<const ZoBitmap&()> source) {
  return [operation, source](benchmark::State& state) { InPlace(state, source(), operation); };
}

// The rows that run on each scene, without the scene's suffix.
std::vector<Row> SceneRows(Scene scene) {
  const auto inPlace = [scene](std::function<bool(ZoBitmap&)> operation) {
    return Changing(std::move(operation), [scene]() -> const ZoBitmap& { return Picture(scene); });
  };
  return {
      // Brightness x2^(1.5 x 0.2) = x1.23, then contrast around mid grey.
      {"BM_BrightnessContrast/x1.23",
       inPlace([](ZoBitmap& b) { return b.BrightnessContrast(0.2f, false, 0.5f, false, 1, 1); })},
      // 0.1 half turns are 18 degrees.
      {"BM_HueSaturation/18_x1.3",
       inPlace([](ZoBitmap& b) { return b.HueSaturation(0.1f, 0.3f); })},
      {"BM_Curves/rgb", inPlace([](ZoBitmap& b) {
         return b.StretchEqualise(0.5f, 1.0f, 0.5f, 1.0f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, kCurveX,
                                  kCurveY, 5, ZoBitmap::ATTRIBUTE_RED_GREEN_BLUE, false, 1.0f);
       })},
      // Exponent 1 / 1.5.
      {"BM_Gamma/1.5", inPlace([](ZoBitmap& b) { return b.Gamma(0.2f, 1.0f); })},
      {"BM_Histogram/luminance",
       [scene](benchmark::State& state) {
         float bins[256];
         ZoBitmap bitmap = Picture(scene);
         for (auto _ : state) {
           if (!bitmap.Histogram(bins, 256, true, ZoBitmap::ATTRIBUTE_LUMINANCE)) {
             state.SkipWithError("the histogram failed");
           }
           benchmark::DoNotOptimize(bins);
         }
         Counters(state);
       }},
      {"BM_Equalise/luminance",
       inPlace([](ZoBitmap& b) { return b.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE); })},
      {"BM_Convert/32to24", inPlace([](ZoBitmap& b) {
         return b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 24);
       })},
      {"BM_Convert/24to32",
       Changing(
           [](ZoBitmap& b) {
             return b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 32);
           },
           [scene]() -> const ZoBitmap& { return Picture24(scene); })},
      {"BM_Convert/32to1555", inPlace([](ZoBitmap& b) {
         return b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0x7C00u, 0x03E0u,
                          0x001Fu, 0x8000u);
       })},
      {"BM_Resize/half",
       inPlace([](ZoBitmap& b) { return b.Resize(kWidth / 2, kHeight / 2, true); })},
      {"BM_Crop/4000x2000", inPlace([](ZoBitmap& b) { return b.Crop(1000, 1000, 4000, 2000); })},
  };
}

// The rows that run once: on noise, and on the photo's files.
std::vector<Row> OtherRows() {
  return {
      {"BM_BrightnessContrast/x1.23_noise",
       Changing([](ZoBitmap& b) { return b.BrightnessContrast(0.2f, false, 0.5f, false, 1, 1); },
                NoisePicture)},
      {"BM_JpegDecode/q90", [](benchmark::State& state) { Load(state, PictureJpeg()); }},
      {"BM_PngDecode/rgba", [](benchmark::State& state) { Load(state, PicturePng()); }},
  };
}

const bool registered = [] {
  const auto add = [](const std::string& name, const std::function<void(benchmark::State&)>& run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(0.2);
  };
  for (const Scene scene : kScenes) {
    for (const Row& row : SceneRows(scene)) add(row.name + std::string(Suffix(scene)), row.run);
  }
  for (const Row& row : OtherRows()) add(row.name, row.run);
  benchmark::RegisterBenchmark("BM_JpegLoadPeak/MB", JpegLoadPeak)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
  return true;
}();

}  // namespace
}  // namespace bench_ops
