// The benchmark main of bench_ops. When PICTA_BENCH_RAW names a path, the pictures go there
// first as raw B,G,R,A bytes, one after the other in the order of kScenes (the photo first),
// with the photo's JPEG, PNG, OpenEXR and DNG files beside it (path.jpg, path.png, path.exr,
// path.dng), so that the peers work on the same pixels and files. Run as
// "bench_ops --load-peak FILE", it only loads FILE (nothing when FILE is empty), prints its
// peak memory in KiB and exits, for the peak-memory row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <picta/image/bitmap.h>

#include "ops/picture.h"

namespace {

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  return !from.empty() &&
         std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    error) &&
         !error;
}

bool WritePeerInput(const std::string& path) {
  {
    std::ofstream raw(path, std::ios::binary | std::ios::trunc);
    for (const bench_ops::Scene scene : bench_ops::kScenes) {
      const picta::ZoBitmap& picture = bench_ops::Picture(scene);
      raw.write(reinterpret_cast<const char*>(picture.Pixels), picture.NumPixelBytes());
    }
    if (!raw) return false;
  }
  return CopyFile(bench_ops::PictureJpeg(), path + ".jpg") &&
         CopyFile(bench_ops::PicturePng(), path + ".png") &&
         CopyFile(bench_ops::PictureExr(), path + ".exr") &&
         CopyFile(bench_ops::PictureDng(), path + ".dng");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) {
    const std::string file = argv[2];
    picta::ZoBitmap bitmap;
    if (!file.empty() && !bitmap.Load(std::u16string(file.begin(), file.end()).c_str(), false)) {
      return 1;
    }
    // The high-water mark of this process's own memory (ru_maxrss would count the parent's
    // when the parent spawned it).
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) std::printf("%s\n", line.substr(6).c_str());
    }
    return 0;
  }
  // Five repetitions reported as their median and spread unless the caller asks otherwise
  // (scripts/bench ops --peers runs one repetition per round between the peers' rounds).
  std::vector<char*> args(argv, argv + argc);
  const bool repetitionsGiven = std::any_of(args.begin(), args.end(), [](const char* a) {
    return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
  });
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (!repetitionsGiven) {
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data()});
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (const char* raw = std::getenv("PICTA_BENCH_RAW"); raw != nullptr && *raw != '\0') {
    if (!WritePeerInput(raw)) {
      std::fprintf(stderr, "bench_ops: the peers' input could not be written to %s\n", raw);
      return 1;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
