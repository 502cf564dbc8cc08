// Smooth with edges spared: the 8-bit colours of the area, each tap's weight cut by the
// luminance step from the centre, summed over planes of floats several pixels at a time.
#pragma once

#include <cstdint>
#include <optional>

#include <picta/image/filters/smooth_area.h>

namespace picta::smooth_edges {

// The scratch bytes of one slice; nullopt when they do not fit.
std::optional<std::uint64_t> SliceBytes(const ZoSmoothArea& area);

// The rows of the ring a slice keeps, as SlicesForRows wants them.
std::int64_t RingRows(const ZoSmoothArea& area);

// Smooths the slice's rows; scratch holds SliceBytes(area).
void Slice(ZoSmoothArea& area, void* scratch);

// For tests: whether the AVX2 sums may be taken where the processor has them (by default they
// may), so that the SSE2 sums are tested on any processor.
void AllowAvx2(bool allowed);

}  // namespace picta::smooth_edges
