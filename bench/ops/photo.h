// The photo-like picture of bench_ops.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>

namespace bench_ops {

// A standard 32-bit picture that operations see as they would a photograph: broad shading from
// a plasma fractal (one shared by the channels, one of each channel's own), a few flat shapes
// with hard edges, and Gaussian grain drawn on its own in each channel, as a camera's sensor
// gives; neighbouring pixels and whole colours seldom repeat. Deterministic.
picta::ZoBitmap PhotoLike(std::int32_t width, std::int32_t height);

}  // namespace bench_ops
