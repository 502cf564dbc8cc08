// Geometry and resampling on a 6000 x 4000 standard 32-bit bitmap: the median of repeated
// runs, with megapixels of source per second. With --peers the same work also runs through
// ImageMagick's convert and the vips tool, with as many threads as picta's slices, and one
// table of the medians and their ratios ends the output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>
#include <picta/image/operation_area.h>
#include <picta/maths/constants.h>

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

struct Operation {
  const char* name;
  std::function<bool(ZoBitmap&)> picta;
  // The same work for the peers: convert's options, and a vips command reading in.v and
  // writing out.v, whose result has the size below.
  const char* magick;
  const char* vips;
  std::int32_t width;
  std::int32_t height;
  // A vips baseline that reads what the command reads and writes a result of that size; by
  // default a region of the result's size (enough for commands that read no more than that).
  const char* vipsBaseline = nullptr;
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"Resize 1/2 (exact shrink)",
       [](ZoBitmap& b) { return b.Resize(kWidth / 2, kHeight / 2, true); },
       "-filter Box -resize 3000x2000!", "shrink in.v out.v 2 2", 3000, 2000,
       "subsample in.v out.v 2 2"},
      {"Resize 1/3 (filtered)", [](ZoBitmap& b) { return b.Resize(kWidth / 3, kHeight / 3, true); },
       "-filter Box -resize 2000x1333!", "reduce in.v out.v 3 3.00075 --kernel linear", 2000, 1333,
       "subsample in.v out.v 3 3"},
      {"Resize 3x (filtered)", [](ZoBitmap& b) { return b.Resize(kWidth * 3, kHeight * 3, true); },
       "-filter Box -resize 18000x12000!", "resize in.v out.v 3 --kernel linear", 18000, 12000},
      {"Resize 1/3 (nearest)", [](ZoBitmap& b) { return b.Resize(kWidth / 3, kHeight / 3, false); },
       "-filter Point -resize 2000x1333!", "reduce in.v out.v 3 3.00075 --kernel nearest", 2000,
       1333, "subsample in.v out.v 3 3"},
      {"Rotate 30 degrees (filtered)",
       [](ZoBitmap& b) {
         return b.Rotate((kWidth - kTurnedWidth) / 2, (kHeight - kTurnedHeight) / 2, kTurnedWidth,
                         kTurnedHeight, 30.0f * numina::PIO180, true);
       },
       "-rotate 30", "rotate in.v out.v 30", kTurnedWidth, kTurnedHeight},
      {"Flip", [](ZoBitmap& b) { return b.Flip(); }, "-flip", "flip in.v out.v vertical", kWidth,
       kHeight},
      {"Mirror", [](ZoBitmap& b) { return b.Mirror(); }, "-flop", "flip in.v out.v horizontal",
       kWidth, kHeight},
      {"RotateClockwise", [](ZoBitmap& b) { return b.RotateClockwise(); }, "-rotate 90",
       "rot in.v out.v d90", kHeight, kWidth},
      {"Crop 4000 x 2000", [](ZoBitmap& b) { return b.Crop(1000, 1000, 4000, 2000); },
       "-crop 4000x2000+1000+1000 +repage", "crop in.v out.v 1000 1000 4000 2000", 4000, 2000},
  };
  return operations;
}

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

// The peer tools work in a folder of their own, on the same pixels as picta.
struct Peers {
  std::filesystem::path folder;
  std::string convert;

  ~Peers() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  bool Run(const std::string& command) const {
    const std::string line = "cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }
};

std::string FindTool(const char* name) {
  const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0 ? name : "";
}

// Writes the source for both tools, and an ImageMagick policy that lets it hold these
// images in memory (the distribution's limits would send it to disk, or refuse 3x).
bool PreparePeers(Peers& peers, std::int32_t threads) {
  peers.convert = FindTool("convert-im6.q16");
  if (peers.convert.empty()) peers.convert = FindTool("convert");
  if (peers.convert.empty() || FindTool("vips").empty()) return false;
  const std::filesystem::path shm = "/dev/shm";
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
  peers.folder = base / ("picta-bench-geometry-" + std::to_string(::getpid()));
  std::filesystem::create_directories(peers.folder, error);
  if (error) return false;
  {
    std::ofstream raw(peers.folder / "in.raw", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(Source().Pixels), Source().NumPixelBytes());
    std::ofstream policy(peers.folder / "policy.xml");
    policy << "<policymap>\n";
    for (const char* limit :
         {"memory\" value=\"16GiB", "map\" value=\"16GiB", "area\" value=\"4GP",
          "width\" value=\"64KP", "height\" value=\"64KP", "disk\" value=\"16GiB"}) {
      policy << "  <policy domain=\"resource\" name=\"" << limit << "\"/>\n";
    }
    policy << "</policymap>\n";
    if (!raw || !policy) return false;
  }
  setenv("MAGICK_CONFIGURE_PATH", peers.folder.c_str(), 1);
  setenv("MAGICK_THREAD_LIMIT", std::to_string(threads).c_str(), 1);
  setenv("VIPS_CONCURRENCY", std::to_string(threads).c_str(), 1);
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  return peers.Run(peers.convert + " -size " + size + " -depth 8 bgra:in.raw in.mpc") &&
         peers.Run("vips rawload in.raw in.v " + std::to_string(kWidth) + " " +
                   std::to_string(kHeight) + " 4");
}

// A peer's time is its command's less that of a baseline that reads the same input and
// saves a result of the same size, run just before it.
void MeasurePeer(benchmark::State& state, const Peers& peers, const std::string& baseline,
                 const std::string& command) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool base = peers.Run(baseline);
    const auto middle = Clock::now();
    const bool ran = peers.Run(command);
    const auto end = Clock::now();
    if (!base || !ran) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
    const std::chrono::duration<double> work = (end - middle) - (middle - start);
    state.SetIterationTime(std::max(work.count(), 0.0));
  }
}

// Keeps the median of every benchmark for the closing table.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median" && !run.error_occurred) {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

void PrintTable(const MedianReporter& reporter, std::int32_t threads) {
  const auto find = [&](const std::string& name) {
    const auto it = reporter.medians.find(name);
    return it == reporter.medians.end() ? -1.0 : it->second;
  };
  // A peer whose command costs no more than its baseline does the work while it streams
  // the pixels through; its time cannot be told apart.
  constexpr double kUnmeasurable = 0.5;
  const auto cell = [](double ms) {
    char text[32];
    std::snprintf(text, sizeof text, ms < 0 ? "-" : ms < kUnmeasurable ? "~0" : "%.1f", ms);
    return std::string(text);
  };
  const auto ratio = [](double peer, double picta) {
    char text[32];
    std::snprintf(text, sizeof text, peer < kUnmeasurable || picta <= 0 ? "-" : "%.2f",
                  peer / picta);
    return std::string(text);
  };
  std::printf(
      "\n%d threads; medians in ms; a ratio above 1 means picta is faster. A peer's time is its "
      "command's less a baseline that loads the input and saves a result of the same size; ~0: "
      "no more than the baseline.\n\n",
      threads);
  std::printf(
      "| operation | picta ms | ImageMagick ms | libvips ms | ImageMagick / picta | libvips / "
      "picta |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const Operation& operation : Operations()) {
    const double picta = find(operation.name);
    const double magick = find(std::string("ImageMagick ") + operation.name);
    const double vips = find(std::string("libvips ") + operation.name);
    std::printf("| %s | %s | %s | %s | %s | %s |\n", operation.name, cell(picta).c_str(),
                cell(magick).c_str(), cell(vips).c_str(), ratio(magick, picta).c_str(),
                ratio(vips, picta).c_str());
  }
}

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
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  const std::int32_t threads =
      std::min(picta::NumOperationThreads(), static_cast<std::int32_t>(ZoBitmap::MaxThreads(true)));
  Peers peers;
  if (withPeers && !PreparePeers(peers, threads)) {
    std::fprintf(
        stderr,
        "--peers: ImageMagick's convert or vips is missing, or their input could not be made\n");
    withPeers = false;
  }
  for (const Operation& operation : Operations()) {
    benchmark::RegisterBenchmark(operation.name, MeasurePicta, operation)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinWarmUpTime(0.2)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    if (!withPeers) continue;
    const std::string vipsBaseline =
        operation.vipsBaseline != nullptr
            ? std::string("vips ") + operation.vipsBaseline
            : "vips embed in.v out.v 0 0 " + std::to_string(operation.width) + " " +
                  std::to_string(operation.height);
    const std::pair<std::string, std::pair<std::string, std::string>> runs[] = {
        {std::string("ImageMagick ") + operation.name,
         {peers.convert + " in.mpc null:",
          peers.convert + " in.mpc " + operation.magick + " null:"}},
        {std::string("libvips ") + operation.name,
         {vipsBaseline, std::string("vips ") + operation.vips}},
    };
    for (const auto& [name, commands] : runs) {
      benchmark::RegisterBenchmark(name.c_str(), MeasurePeer, std::cref(peers), commands.first,
                                   commands.second)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(1)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (withPeers) PrintTable(reporter, threads);
  benchmark::Shutdown();
  return 0;
}
