// The benchmark main of bench_ops. When PICTA_BENCH_RAW names a path, the picture goes there
// first as raw B,G,R,A bytes, with its JPEG and PNG beside it (path.jpg, path.png), so that
// the peers work on the same pixels and files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
  const picta::ZoBitmap& picture = bench_ops::Picture();
  {
    std::ofstream raw(path, std::ios::binary | std::ios::trunc);
    raw.write(reinterpret_cast<const char*>(picture.Pixels), picture.NumPixelBytes());
    if (!raw) return false;
  }
  return CopyFile(bench_ops::PictureJpeg(), path + ".jpg") &&
         CopyFile(bench_ops::PicturePng(), path + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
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
