/*
 * Gives rows their pixel rate and a timed file load; Load calls Counters itself, so a row using it
 * needs no second call.
 */
#include "ops/timing.h"

#include <picta/image/bitmap.h>

#include "ops/picture.h"

namespace bench_ops {

void Counters(benchmark::State& state) {
  // The value is per iteration: ten iterations in 0.5 s show 24 x 10 / 0.5 = 480.
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void Load(benchmark::State& state, const std::string& file) {
  if (file.empty()) {
    state.SkipWithError("the picture's file could not be written");
    return;
  }
  const std::u16string name(file.begin(), file.end());
  for (auto _ : state) {
    picta::ZoBitmap bitmap;
    if (!bitmap.Load(name.c_str(), false)) state.SkipWithError("the load failed");
    benchmark::DoNotOptimize(bitmap.Pixels);
  }
  Counters(state);
}

}  // namespace bench_ops
