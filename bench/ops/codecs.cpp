// The codec rows of bench_ops: OpenEXR decode and encode, RAW development of a 24-megapixel
// DNG and JPEG encode, on the picture's files; peers_codecs.py runs the same libraries on the
// same files.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include <picta/image/bitmap.h>

#include "ops/picture.h"
#include "ops/timing.h"

namespace bench_ops {
namespace {

using picta::ZoBitmap;

// Each save replaces the file of the one before, as a user's repeated saves would.
void Save(benchmark::State& state, const ZoBitmap& source, const std::string& file,
          const std::function<bool(const ZoBitmap&, const char16_t*)>& save) {
  const std::u16string name(file.begin(), file.end());
  for (auto _ : state) {
    if (!save(source, name.c_str())) state.SkipWithError("the save failed");
  }
  Counters(state);
}

const bool registered = [] {
  const auto configure = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.2);
  };
  configure(benchmark::RegisterBenchmark("BM_ExrDecode/piz", [](benchmark::State& state) {
    Load(state, PictureExr());
  }));
  configure(benchmark::RegisterBenchmark("BM_ExrEncode/piz", [](benchmark::State& state) {
    Save(state, PictureHdr(), ScratchFile("encoded.exr"),
         [](const ZoBitmap& b, const char16_t* name) { return b.SaveEXR(name); });
  }));
  configure(benchmark::RegisterBenchmark("BM_ExrEncode/piz_from_32bit", [](benchmark::State& state) {
    Save(state, Picture(), ScratchFile("encoded32.exr"),
         [](const ZoBitmap& b, const char16_t* name) { return b.SaveEXR(name); });
  }));
  configure(benchmark::RegisterBenchmark("BM_RawDevelop/dng", [](benchmark::State& state) {
    Load(state, PictureDng());
  }));
  configure(benchmark::RegisterBenchmark("BM_JpegEncode/q90", [](benchmark::State& state) {
    Save(state, Picture(), ScratchFile("encoded.jpg"),
         [](const ZoBitmap& b, const char16_t* name) { return b.SaveJPEG(name, 90, false); });
  }));
  return true;
}();

}  // namespace
}  // namespace bench_ops
