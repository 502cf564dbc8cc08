// What the rows of bench_ops share in timing: the pixel-rate counter and a timed load.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench_ops {

// Adds the rate in megapixels of the picture per second.
void Counters(benchmark::State& state);

// Times loading file afresh in every iteration; an empty name is the file that could not be
// written.
void Load(benchmark::State& state, const std::string& file);

}  // namespace bench_ops
